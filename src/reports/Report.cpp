/*
 * Turns a banded report and its rows into pages of drawing operations, with positions in twips.
 * Layout walks the rows, works out which groups end and begin, and hands one band after another to
 * the Pager. PlaceBand resolves a band's texts and growth in the band's own coordinates; the Pager
 * finds room for the result, has SplitBand cut it where it must go on over a page, and shifts it
 * to its place on the paper. Header and footer heights are settled before the first band is
 * placed, because the room on a page depends on them.
 */
#include "reports/Report.h"

#include "data/AppError.h"
#include "reports/ProgramPrinter.h"

#include <QPrinter>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace Reports {

Item Label(const QString &name, double left, double top, double width, double height, const QString &text)
{
    Item i;
    i.kind = ItemKind::Label;
    i.name = name;
    i.left = left, i.top = top, i.width = width, i.height = height;
    i.text = text;
    return i;
}

Item Field(const QString &name, double left, double top, double width, double height, const QString &column)
{
    // The text stays empty until setText fills it; with a column bound, the row's value is printed
    // instead.
    Item i = Label(name, left, top, width, height);
    i.kind = ItemKind::Field;
    i.column = column;
    return i;
}

Item Box(double left, double top, double width, double height)
{
    // Boxes and lines carry no name, so Band::find passes them over.
    Item i = Label(QString(), left, top, width, height);
    i.kind = ItemKind::Box;
    i.frame = true;
    return i;
}

Item Line(double left, double top, double width, double height)
{
    Item i = Label(QString(), left, top, width, height);
    i.kind = ItemKind::Line;
    return i;
}

Item Picture(const QString &name, double left, double top, double width, double height)
{
    Item i = Label(name, left, top, width, height);
    i.kind = ItemKind::Picture;
    return i;
}

Item Barcode(const QString &name, double left, double top, Symbology symbology, double narrowBar, double height,
             const QString &data)
{
    // A width of 0 leaves the symbol's width to MakeBarcode; the data travels as the item's text
    // unless a column is bound.
    Item i = Label(name, left, top, 0, height, data);
    i.kind = ItemKind::Barcode;
    i.symbology = symbology;
    i.narrowBar = narrowBar;
    return i;
}

void FitLongerSide(Item &box, double side)
{
    // A box of 3975 by 1710 fitted to 2000 has a ratio of about 2.325 and becomes 2000 by about
    // 860. A side of zero or less leaves the box alone, which also keeps the ratio from dividing
    // by zero.
    const float w = float(box.width), h = float(box.height);
    if (w <= 0 || h <= 0) return;
    const float ratio = w / h;
    if (h > w) {
        box.height = side;
        box.width = double(ratio * float(side));
    } else {
        box.width = side;
        box.height = double(float(side) / ratio);
    }
}

Item *Band::find(const QString &name)
{
    // The first item of that name wins. The pointer leads into the list, so adding items to the
    // band afterwards can leave it dangling.
    for (Item &i : items)
        if (!name.isEmpty() && i.name == name) return &i;
    return nullptr;
}

void Report::setRows(QList<QVariantMap> rows)
{
    // Rows and query replace each other. Layout looks at the query first, so one left here would
    // be printed in place of the new rows.
    m_rows = std::move(rows);
    m_query.reset();
}

void Report::setQuery(QSqlQuery query)
{
    m_query = std::move(query);
    m_rows.clear();
}

Item *Report::find(const QString &name)
{
    // A name used in several bands resolves to the first in this order, with the groups searched
    // last, outermost first.
    for (Band *b : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter})
        if (Item *i = b->find(name)) return i;
    for (Group &g : groups) {
        if (Item *i = g.header.find(name)) return i;
        if (Item *i = g.footer.find(name)) return i;
    }
    return nullptr;
}

void Report::setText(const QString &name, const QString &text)
{
    Item *i = find(name);
    if (!i) throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("The report has no item %1").arg(name));
    i->text = text;
}

namespace {

using Row = QVariantMap;

QVariant ValueOf(const Row &row, const QString &column)
{
    // The exact spelling is tried first; the slower walk that ignores case runs only when that
    // fails. A column found neither way stops the layout instead of printing blank.
    auto it = row.constFind(column);
    if (it != row.constEnd()) return it.value();
    for (auto i = row.constBegin(); i != row.constEnd(); ++i)
        if (i.key().compare(column, Qt::CaseInsensitive) == 0) return i.value();
    throw AppError(ErrorNumber::SubscriptOutOfRange, QStringLiteral("The report's data has no column %1").arg(column));
}

QString TextOf(const Item &item, const Row *row)
{
    // Bands placed without a row, such as page headers and footers, print the item's own text even
    // when a column is bound. A format function receives Null values too and decides how they
    // read.
    if (item.column.isEmpty() || !row) return item.text;
    const QVariant v = ValueOf(*row, item.column);
    if (item.format) return item.format(v);
    return v.isNull() ? QString() : v.toString();
}

QImage PictureOf(const Item &item)
{
    // Bytes take precedence over a file. Data that cannot be loaded leaves a null image, for which
    // PlaceBand adds no picture.
    QImage img;
    if (!item.bytes.isEmpty()) img.loadFromData(item.bytes);
    else if (!item.file.isEmpty()) img.load(item.file);
    return img;
}

DrawOp Op(DrawOp::Kind kind, const QRectF &rect)
{
    DrawOp op;
    op.kind = kind;
    op.rect = rect;
    return op;
}

struct Placed {
    QList<DrawOp> ops;  // relative to the band's top-left
    double height = 0;
};

// One band's items for one row: texts resolved, can-grow items grown and the
// items below them moved down as much.
// Texts are measured on the printer, at its resolution; one that its box cannot hold
// is cut to the box.
Placed PlaceBand(const Band &band, const Row *row, const Font &reportFont, QPaintDevice *printer)
{
    Placed out;
    out.height = band.height;
    struct Work {
        const Item *item;
        QString text;
        FittedText fitted;
        double grow = 0;
        double shift = 0;
    };
    QList<Work> work;
    for (const Item &i : band.items) work.append({&i, TextOf(i, row), {}});
    for (Work &w : work) {
        const Item &i = *w.item;
        if (w.text.isEmpty() || (i.kind != ItemKind::Label && i.kind != ItemKind::Field)) continue;
        w.fitted = FitText(i.font.value_or(reportFont), printer, w.text, i.width, i.canGrow ? 0 : i.height, true);
        // Growth is what the fitted text needs beyond the box: 900 twips of text in a box of 330
        // gives 570. A shorter text never shrinks the box.
        if (i.canGrow) w.grow = qMax(0.0, w.fitted.height - i.height);
    }
    // An item moves down as far as every item that ends above it has moved and grown.
    // One that starts beside a grown item, lower than its top and under some of its
    // width, moves to below that item's foot: a grown box never covers its neighbour.
    std::vector<int> order(work.size());
    for (int k = 0; k < int(order.size()); ++k) order[k] = k;
    // Working from the top down means the shift of an item higher up is final before a lower one
    // reads it. Only the index list is sorted; the drawing loop keeps the band's own order, so
    // what is painted over what does not change.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return work[a].item->top < work[b].item->top; });
    const auto sharesWidth = [](const Item &a, const Item &b) {
        return a.left < b.left + b.width && b.left < a.left + a.width;
    };
    double bottomShift = 0;
    for (size_t n = 0; n < order.size(); ++n) {
        Work &w = work[order[n]];
        const Item &i = *w.item;
        for (size_t m = 0; m < n; ++m) {
            const Work &o = work[order[m]];
            const Item &j = *o.item;
            if (o.shift + o.grow <= 0) continue;
            // Say a box at 390, 330 high, grows by 570, so its foot is at 1290. An item at 735
            // starts below the old foot of 720 and moves by 570 to 1305. One at 500 that shares
            // its width moves by 390 + 330 + 570 - 500 = 790, to 1290 exactly. The largest demand
            // counts, not the sum, so boxes growing side by side do not add up.
            if (j.top + j.height <= i.top) w.shift = qMax(w.shift, o.shift + o.grow);
            else if (o.grow > 0 && j.top < i.top && sharesWidth(i, j))
                w.shift = qMax(w.shift, o.shift + j.top + j.height + o.grow - i.top);
        }
        // The band grows by the furthest any item was pushed or stretched, even where there was
        // blank space at its foot.
        bottomShift = qMax(bottomShift, w.shift + w.grow);
    }
    out.height = band.height + bottomShift;

    for (const Work &w : work) {
        const Item &i = *w.item;
        const QRectF rect(i.left, i.top + w.shift, i.width, i.height + w.grow);
        const Font font = i.font.value_or(reportFont);
        switch (i.kind) {
        case ItemKind::Label:
        case ItemKind::Field:
            if (!w.text.isEmpty()) {
                DrawOp op;
                op.kind = DrawOp::Kind::Text;
                op.rect = rect;
                // A cut text is drawn from the lines that fitted, while the full wording is kept
                // in `whole`.
                op.text = w.fitted.cut ? w.fitted.lines.join(QLatin1Char('\n')) : w.text;
                if (w.fitted.cut) op.whole = w.text;
                op.box = i.name;
                op.font = font;
                op.align = i.align;
                op.wrap = true;
                op.lines = w.fitted.lines;
                out.ops.append(op);
            }
            // The frame does not depend on the text, so an empty field still shows its border.
            if (i.frame) out.ops.append(Op(DrawOp::Kind::Frame, rect));
            break;
        case ItemKind::Box:
            out.ops.append(Op(DrawOp::Kind::Frame, rect));
            break;
        case ItemKind::Line:
            out.ops.append(Op(DrawOp::Kind::Line, rect));
            break;
        case ItemKind::Picture: {
            DrawOp op = Op(DrawOp::Kind::Picture, rect);
            op.picture = PictureOf(i);
            if (!op.picture.isNull()) out.ops.append(op);
            if (i.frame) out.ops.append(Op(DrawOp::Kind::Frame, rect));
            break;
        }
        case ItemKind::Barcode: {
            const BarcodeSymbol sym = MakeBarcode(i.symbology, w.text, i.narrowBar, i.height, i.width);
            DrawOp op = Op(DrawOp::Kind::Bars, QRectF(rect.left(), rect.top(), sym.width, i.height));
            op.text = w.text;
            // The symbol's bars count from its own corner; here they take on the band's
            // coordinates, so that Translate can move them along with the rectangle.
            for (const QRectF &b : sym.bars) op.bars.append(b.translated(rect.topLeft()));
            if (!op.bars.isEmpty()) out.ops.append(op);
            break;
        }
        }
    }
    return out;
}

void Translate(DrawOp &op, double dx, double dy)
{
    op.rect.translate(dx, dy);
    for (QRectF &b : op.bars) b.translate(dx, dy);
}

// The room an op takes in its band: a text its printed lines, anything else its rectangle.
QRectF Extent(const DrawOp &op, QPaintDevice *printer)
{
    // A line may have a negative width or height; normalizing puts its top above its bottom, which
    // the comparisons in SplitBand count on.
    if (op.kind != DrawOp::Kind::Text) return op.rect.normalized();
    QRectF out;
    for (const QRectF &line : TextLineBoxes(op, printer)) out = out.isNull() ? line : out.united(line);
    return QRectF(op.rect.left(), op.rect.top(), op.rect.width(), out.bottom() - op.rect.top());
}

// Cuts a placed band that is taller than `room` between the lines of its texts, at the
// lowest place that cuts through no other item: `band` keeps what lies above the cut,
// the rest goes to `rest`, moved up so that the cut texts go on from the height at
// which the first of them started. False, changing nothing, when no such cut leaves
// anything above it.
bool SplitBand(Placed &band, double room, QPaintDevice *printer, Placed &rest)
{
    struct Part {
        QRectF extent;
        QList<QRectF> lines;  // a text's, else none
    };
    // Runs parallel to band.ops: the same index means the same operation in the loops below.
    QList<Part> parts;
    for (const DrawOp &op : band.ops) {
        Part part{Extent(op, printer), {}};
        if (op.kind == DrawOp::Kind::Text) part.lines = TextLineBoxes(op, printer);
        parts.append(part);
    }
    // The number of a text's lines that end above the cut.
    const auto linesAbove = [](const Part &part, double cut) {
        // The half twip absorbs rounding, so a line that ends on the cut counts as above it.
        int k = 0;
        while (k < part.lines.size() && part.lines.at(k).bottom() <= cut + 0.5) ++k;
        return k;
    };
    // The cut starts at the room's foot and only moves up. Each move may bring it into another
    // item, so the passes repeat until one changes nothing. With room 1000 and a text of 240-twip
    // lines from 100, it first rises to 820; a picture from 700 to 900 lifts it to 700, and the
    // text then lifts it to 580, between its second and third lines.
    double cut = room;
    for (bool moved = true; moved;) {
        moved = false;
        for (const Part &part : parts) {
            if (part.extent.top() >= cut || part.extent.bottom() <= cut + 0.5) continue;
            const int k = linesAbove(part, cut);
            const double at = k > 0 && k < part.lines.size() ? part.lines.at(k).top() : part.extent.top();
            if (at < cut) {
                cut = at;
                moved = true;
            }
        }
    }
    std::optional<double> lead;  // where the first cut text started
    for (int n = 0; n < parts.size(); ++n) {
        const Part &part = parts.at(n);
        if (part.extent.top() < cut && part.extent.bottom() > cut + 0.5)
            lead = qMin(lead.value_or(cut), qMax(0.0, band.ops.at(n).rect.top()));
    }
    // Nothing has been written to `band` or `rest` yet, so the caller still holds the whole band.
    if (cut <= lead.value_or(0) + 0.5) return false;

    // In the example above, the text started at 100 and is cut at 580, so the rest moves up by 480
    // and its third line lands at 100 again. With no text cut, the lead is 0 and the rest starts
    // at the band's top.
    const double up = cut - lead.value_or(0);
    Placed above, below;
    above.height = cut;
    below.height = qMax(band.height - up, 0.0);
    for (int n = 0; n < parts.size(); ++n) {
        const Part &part = parts.at(n);
        DrawOp op = band.ops.at(n);
        if (part.extent.bottom() <= cut + 0.5) {
            above.ops.append(op);
        } else if (part.extent.top() >= cut) {
            Translate(op, 0, -up);
            below.ops.append(op);
        } else {
            const int k = linesAbove(part, cut);
            DrawOp first = op;
            first.lines = op.lines.mid(0, k);
            first.text = first.lines.join(QLatin1Char('\n'));
            first.rect.setBottom(qMin(op.rect.bottom(), cut));
            first.whole.clear();  // a cut is told once, with the text's last part
            above.ops.append(first);
            DrawOp next = op;
            next.lines = op.lines.mid(k);
            next.text = next.lines.join(QLatin1Char('\n'));
            next.rect.setTop(part.lines.at(k).top() - up);
            next.rect.setBottom(op.rect.bottom() - up);
            below.ops.append(next);
        }
    }
    band = above;
    rest = below;
    return true;
}

// Fills the document page by page: place is called for each band in printing order, then finish
// once to close the last page. It keeps references to the report and document and a pointer to the
// printer, so these must outlive it.
class Pager {
public:
    Pager(const Report &r, Document &doc, QPaintDevice *printer) : m_r(r), m_doc(doc), m_printer(printer)
    {
        // The page header and footer are measured once, without a row, and repeated on each page.
        // On paper 16840 high with margins of 567, a footer of 300 starts at 15973; under a header
        // of 435 that leaves 14971 for a fresh page.
        m_footer = PlaceBand(r.pageFooter, nullptr, r.font, printer);
        m_footerTop = doc.pageSize.height() - r.bottomMargin - m_footer.height;
        m_header = PlaceBand(r.pageHeader, nullptr, r.font, printer);
        m_freshRoom = m_footerTop - r.topMargin - m_header.height;
    }

    void place(const Band &band, const Row *row)
    {
        if (band.height <= 0 && band.items.isEmpty()) return;
        Placed p = PlaceBand(band, row, m_r.font, m_printer);
        // The first page waits for the first band that has height or items; the room can be
        // computed only once the headers have set m_y.
        if (m_doc.pages.isEmpty()) startPage();
        for (;;) {
            const double room = m_footerTop - m_y;
            if (p.height <= room) break;
            const bool fitsAPage = p.height <= m_freshRoom;
            // A band that fits on the next page starts it, unless it has a fresh page already.
            if (!m_fresh && fitsAPage) {
                nextPage();
                continue;
            }
            // Else its texts go on over the next page from here.
            Placed rest;
            // Each successful split shortens what is left by more than half a twip, so a long band
            // comes to an end.
            if (SplitBand(p, room, m_printer, rest)) {
                put(p);
                nextPage();
                p = rest;
                continue;
            }
            // Nothing that can go on: the band on a page of its own, the roomiest there is.
            if (!m_fresh || (fitsAPage && room < m_freshRoom)) {
                nextPage();
                continue;
            }
            // The page is fresh and another would offer no more room, so the band goes here;
            // asking for a new page again would never end.
            break;
        }
        put(p);
        m_fresh = false;
    }

    void finish()
    {
        if (m_doc.pages.isEmpty()) startPage();
        endPage();
    }

private:
    void put(const Placed &p)
    {
        // Works on copies, because the stored header and footer are put again on the next page in
        // band coordinates.
        for (DrawOp op : p.ops) {
            Translate(op, m_r.leftMargin, m_y);
            m_doc.pages.last().ops.append(op);
        }
        m_y += p.height;
    }

    void nextPage()
    {
        endPage();
        startPage();
    }

    void startPage()
    {
        m_doc.pages.append(Page());
        m_y = m_r.topMargin;
        // The report header goes straight onto the page without the room check in place(), and the
        // page is still marked fresh after it.
        if (m_doc.pages.size() == 1) {
            Placed rh = PlaceBand(m_r.reportHeader, nullptr, m_r.font, m_printer);
            put(rh);
        }
        put(m_header);
        m_fresh = true;
    }

    void endPage()
    {
        const double y = m_y;
        Page &page = m_doc.pages.last();
        // Recorded before the footer is put, so operations from this index on are the footer's.
        // m_y is borrowed to put the footer at its fixed height and restored afterwards.
        page.footerFrom = int(page.ops.size());
        page.bodyBottom = m_footerTop;
        m_y = m_footerTop;
        put(m_footer);
        m_y = y;
    }

    const Report &m_r;
    Document &m_doc;
    QPaintDevice *m_printer;
    Placed m_footer, m_header;
    double m_footerTop = 0;
    double m_freshRoom = 0;  // a page's room below its header, past the first page
    // Where the next band starts, from the paper's top edge.
    double m_y = 0;
    // True from the page header until place() puts a band on the page.
    bool m_fresh = false;
};

QString KeyText(const Row &row, const QString &column)
{
    // Null and empty text give the same key, so going from one to the other starts no new group.
    const QVariant v = ValueOf(row, column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

Document Layout(const Report &report)
{
    Document doc;
    doc.title = report.title;
    doc.orientation = report.orientation.value_or(ProgramPrinter().orientation);
    const auto printer = MakePrinter(doc.orientation);
    // Points times 20 are twips. A4 upright is 595 points wide, so 11900 twips: a report 10680
    // wide with two margins of 567 needs 11814 and fits.
    doc.pageSize = printer->pageLayout().fullRectPoints().size() * 20.0;
    const QRectF paint = printer->pageLayout().paintRectPoints();
    doc.printable = QRectF(paint.topLeft() * 20.0, paint.size() * 20.0);
    if (report.width + report.leftMargin + report.rightMargin > doc.pageSize.width() + 0.5)
        throw AppError(ErrWidthGreaterThanPaper, QStringLiteral("Width is greater than paper size!"));

    Pager pager(report, doc, printer.get());
    QList<QString> keys;  // the current key of each group
    std::optional<Row> previous;
    // Footers close from the innermost group outwards and are given the last row of the group that
    // ends, so their fields show that group's data and not the next one's.
    const auto closeGroups = [&](int from, const Row &last) {
        for (int g = int(report.groups.size()) - 1; g >= from; --g) pager.place(report.groups.at(g).footer, &last);
    };
    const auto onRow = [&](const Row &row) {
        // Index of the outermost group whose key changed; the number of groups means none did.
        // Groups inside it close and open again even when their own key is the same: going from
        // North, 1 to South, 1 restarts both. The first row opens every group.
        int changed = int(report.groups.size());
        for (int g = 0; g < report.groups.size(); ++g) {
            const QString key = KeyText(row, report.groups.at(g).keyColumn);
            if (!previous || keys.value(g) != key) {
                changed = g;
                break;
            }
        }
        if (previous && changed < report.groups.size()) closeGroups(changed, *previous);
        keys.resize(report.groups.size());
        for (int g = changed; g < report.groups.size(); ++g) {
            keys[g] = KeyText(row, report.groups.at(g).keyColumn);
            pager.place(report.groups.at(g).header, &row);
        }
        pager.place(report.detail, &row);
        previous = row;
    };

    if (report.m_query) {
        QSqlQuery &q = *report.m_query;
        // A query that is already active is read on from where it stands; one not yet run is
        // executed here.
        if (!q.isActive() && !q.exec())
            throw AppError(ErrorNumber::Database, q.lastError().text());
        while (q.next()) {
            Row row;
            const QSqlRecord rec = q.record();
            // Columns that share a name overwrite each other in the row, so the last one is kept.
            for (int c = 0; c < rec.count(); ++c) row.insert(rec.fieldName(c), rec.value(c));
            onRow(row);
        }
    } else {
        for (const Row &row : report.m_rows) onRow(row);
    }
    // No later row triggers the last footers, so they are closed here. Without rows no group was
    // opened, and the report footer then prints its items' own texts.
    if (previous) closeGroups(0, *previous);
    pager.place(report.reportFooter, previous ? &*previous : nullptr);
    pager.finish();
    return doc;
}

} // namespace Reports
