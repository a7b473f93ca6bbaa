/*
 * Fits texts, paints pages, prints them and checks them, all in twips. FitText chooses a text's
 * lines, a drawing step carries them, and PaintPage draws them where TextLineBoxes puts them
 * without wrapping again. DrawnPage collects such steps and hands its document to Print once.
 * Print and WritePdf share PrinterFor and PaintDocument, which scales twips to the printer's dots.
 * Misfits measures the same steps again, so a change to the measuring must hold for layout,
 * painting and checking alike.
 */
#include "reports/Document.h"

#include "data/AppError.h"
#include "reports/ProgramPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace Reports {

QFont ToQFont(const Font &font)
{
    QFont f(font.family);
    // A pixel size is used because the painter is already scaled to twips; a point size would
    // bring in the device's resolution a second time. 8.25 points become 165 pixels.
    f.setPixelSize(qMax(1, qRound(font.pointSize * 20)));  // 20 twips to the point
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setKerning(false);
    return f;
}

namespace {

constexpr double kSlack = 0.5;  // twips of rounding a fit may take

bool Fits(const QFontMetricsF &fm, const QString &text, double width)
{
    return width <= 0 || fm.horizontalAdvance(text) <= width + kSlack;
}

// The end of the longest run of characters from `from` (before `to`) that fits the width.
int FittingEnd(const QFontMetricsF &fm, const QString &text, int from, int to, double width)
{
    // A binary search, which relies on a longer run never being narrower. When not even one
    // character fits it gives back `from`, so a caller that loops must move on by itself.
    int lo = from + 1, hi = to, best = from;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (Fits(fm, text.mid(from, mid - from), width)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

// One paragraph's lines: as many whole words on each as fit, a word wider than the
// width broken where it has to be; the blanks at a break are dropped.
QStringList WrapParagraph(const QFontMetricsF &fm, const QString &para, double width)
{
    // An empty paragraph still gives one empty line, which keeps blank lines in the text.
    if (para.isEmpty() || width <= 0) return {para};
    QStringList out;
    const int n = int(para.size());
    int start = 0;
    while (start < n) {
        int end = -1;
        for (int k = start + 1; k <= n; ++k) {
            // Breaks are tried just before a blank and at the paragraph's end. For "ab cd ef"
            // these are 2, 5 and 8; if "ab cd" is the most that fits, end is 5 and the next line
            // starts at 6.
            if (k < n && para.at(k) != QLatin1Char(' ')) continue;
            if (!Fits(fm, para.mid(start, k - start), width)) break;
            end = k;
        }
        if (end < 0) {
            int wordEnd = int(para.indexOf(QLatin1Char(' '), start));
            if (wordEnd < 0) wordEnd = n;
            // At least one character is taken even when none fits, or start would never advance
            // and the loop would not end.
            end = qMax(start + 1, FittingEnd(fm, para, start, wordEnd, width));
        }
        QString line = para.mid(start, end - start);
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        out << line;
        start = end;
        while (start < n && para.at(start) == QLatin1Char(' ')) ++start;
    }
    return out;
}

} // namespace

FittedText FitText(const Font &font, QPaintDevice *printer, const QString &text, double width, double height, bool wrap)
{
    FittedText out;
    if (text.isEmpty()) return out;
    const QFont qfont = ToQFont(font);
    const QFontMetricsF fm(qfont, printer);
    const auto oneLine = [&](const QString &line) {
        if (Fits(fm, line, width)) return line;
        // If the width does not hold a single character, the line is empty and the text counts as
        // cut.
        QString cut = line.left(FittingEnd(fm, line, 0, int(line.size()), width));
        while (cut.size() > 1 && cut.endsWith(QLatin1Char(' '))) cut.chop(1);
        return cut;
    };
    // The first line needs just the font size, each further one a full line spacing. With a size
    // of 200, a spacing of 230 and a height of 700, 500.5 / 230 gives 2 further lines, so room is
    // 3. A box too low for one line still gets one; 0 means no limit.
    const int room = height > 0 ? qMax(1, 1 + int(std::floor((height + kSlack - qfont.pixelSize()) / fm.lineSpacing()))) : 0;
    if (wrap) {
        QString t = text;
        // The pair is replaced first; otherwise "\r\n" would become two breaks and add an empty
        // line.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QStringList paras = t.split(QLatin1Char('\n'));
        if (room == 1) {
            // A box of one line shows as much of its first line as it holds, not only
            // the words that fit whole: "DPD 1550123", never "DPD".
            out.lines = {oneLine(paras.first())};
            out.cut = paras.size() > 1 || out.lines.first() != paras.first();
        } else {
            for (const QString &para : paras) out.lines += WrapParagraph(fm, para, width);
        }
    } else {
        out.lines = {oneLine(text)};
        out.cut = out.lines.first() != text;
    }
    // Reached with too many lines just when wrapping into a box of two or more lines, as the other
    // paths give a single line.
    if (room > 0 && out.lines.size() > room) {
        out.lines = out.lines.mid(0, room);
        out.cut = true;
    }
    out.height = qMax(fm.height(), double(qfont.pixelSize())) + (out.lines.size() - 1) * fm.lineSpacing();
    // The font size is tested again because room is at least 1, even for a box lower than the
    // font.
    out.fits = !out.cut && (height <= 0 || qfont.pixelSize() <= height + kSlack);
    for (const QString &line : out.lines) out.fits = out.fits && Fits(fm, line, width);
    return out;
}

namespace {

void PaintDocument(QPrinter &printer, const Document &document)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(ErrorNumber::Generic,
                       QStringLiteral("The printer %1 could not be opened").arg(printer.printerName()));
    // Dots per twip: a printer of 600 dots to the inch gives about 0.417.
    const double scale = printer.resolution() / 1440.0;
    for (int i = 0; i < document.pages.size(); ++i) {
        // The first page is already open once the painter has begun, so a newPage there would put
        // a blank sheet in front.
        if (i > 0) printer.newPage();
        // Saved and restored for each page, so that the scale does not multiply from one page to
        // the next and pens and fonts do not carry over.
        painter.save();
        painter.scale(scale, scale);
        PaintPage(painter, document.pages.at(i));
        painter.restore();
    }
    painter.end();
}

std::unique_ptr<QPrinter> PrinterFor(const Document &document)
{
    auto printer = MakePrinter(document.orientation);
    printer->setDocName(document.title);
    // A report places its bands from the paper's edge; a drawn page from the printable area.
    printer->setFullPage(!document.fromPrintableArea);
    return printer;
}

} // namespace

void PaintPage(QPainter &painter, const Page &page)
{
    // Without antialiasing bar edges are printed solid, not as grey steps that blur a barcode.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const DrawOp &op : page.ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text: {
            painter.setPen(Qt::black);
            const QFont font = ToQFont(op.font);
            painter.setFont(font);
            // The lines as the layout fitted them, each from its own top.
            const QFontMetricsF fm(font, painter.device());
            const QStringList lines = op.lines.isEmpty() ? QStringList{op.text} : op.lines;
            const QList<QRectF> boxes = TextLineBoxes(op, painter.device());
            // drawText takes the baseline, while the boxes give the top of the line, hence the
            // ascent.
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QPointF(boxes.at(i).left(), boxes.at(i).top() + fm.ascent()), lines.at(i));
            break;
        }
        case DrawOp::Kind::Frame:
            // Pen widths are twips too, so 10 is half a point. The pen runs centred on the
            // rectangle's edge and reaches 5 twips outside it.
            painter.setPen(QPen(Qt::black, 10));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(op.rect);
            break;
        case DrawOp::Kind::Line:
            painter.setPen(QPen(Qt::black, 15));
            painter.drawLine(op.rect.topLeft(), op.rect.bottomRight());
            break;
        case DrawOp::Kind::Picture:
            if (!op.picture.isNull()) painter.drawImage(op.rect, op.picture);
            break;
        case DrawOp::Kind::Bars:
            // Filled without a pen, which would widen each bar.
            for (const QRectF &bar : op.bars) painter.fillRect(bar, Qt::black);
            break;
        }
    }
}

// The printer is made from the document's orientation, so that is set first, and the sizes are
// then read from the printer, 20 twips to the point. One empty page is added at once because
// print() and barcode() append to the last page.
DrawnPage::DrawnPage(const QString &title)
{
    m_doc.title = title;
    m_doc.fromPrintableArea = true;
    m_doc.orientation = ProgramPrinter().orientation;
    m_printer = MakePrinter(m_doc.orientation);
    m_doc.pageSize = m_printer->pageLayout().fullRectPoints().size() * 20.0;
    m_doc.printable = QRectF(QPointF(0, 0), m_printer->pageLayout().paintRectPoints().size() * 20.0);
    m_doc.pages.append(Page());
}

void DrawnPage::setPosition(double x, double y) { m_pos = QPointF(x, y); }
void DrawnPage::setFont(const Font &font) { m_font = font; }

// Only the width limits the text, as the height passed is 0. The current position does not move,
// so the next text needs its own setPosition or it lands on top of this one.
void DrawnPage::print(const QString &text, double room, const QString &box)
{
    if (text.isEmpty()) return;
    const FittedText fitted = FitText(m_font, m_printer.get(), text, room, 0, false);
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.rect = QRectF(m_pos, QSizeF(qMax(room, 0.0), fitted.height));
    op.text = fitted.lines.value(0);
    // Misfits reports a text as cut by this field alone, since the shortened text in op.text would
    // fit when measured again.
    if (fitted.cut) op.whole = text;
    op.box = box;
    op.font = m_font;
    op.lines = fitted.lines;
    m_doc.pages.last().ops.append(op);
}

double DrawnPage::textWidth(const QString &text) const
{
    return QFontMetricsF(ToQFont(m_font), m_printer.get()).horizontalAdvance(text);
}

void DrawnPage::barcode(Symbology symbology, const QString &data, double narrowBar, double height, double maxWidth)
{
    const BarcodeSymbol sym = MakeBarcode(symbology, data, narrowBar, height, maxWidth);
    if (sym.bars.isEmpty()) return;
    DrawOp op;
    op.kind = DrawOp::Kind::Bars;
    op.rect = QRectF(m_pos, QSizeF(sym.width, height));
    op.text = data;
    // MakeBarcode gives bars from the symbol's own corner; PaintPage expects them from the page's
    // origin.
    for (const QRectF &b : sym.bars) op.bars.append(b.translated(m_pos));
    m_doc.pages.last().ops.append(op);
}

double DrawnPage::dot() const { return Dot(*m_printer); }

void DrawnPage::endDoc()
{
    if (m_done) return;
    // Set before printing, so that a second call after Print has thrown does not send the page
    // again.
    m_done = true;
    Print(m_doc);
}

// Marking the page done makes a later endDoc() do nothing, and its steps are replaced by one empty
// page.
void DrawnPage::abort()
{
    m_done = true;
    m_doc.pages = {Page()};
}

QList<QRectF> TextLineBoxes(const DrawOp &text, QPaintDevice *printer)
{
    const QFont font = ToQFont(text.font);
    const QFontMetricsF fm(font, printer);
    const double height = qMax(fm.height(), double(font.pixelSize()));
    const QStringList lines = text.lines.isEmpty() ? QStringList{text.text} : text.lines;
    QList<QRectF> out;
    for (int i = 0; i < lines.size(); ++i) {
        const double width = fm.horizontalAdvance(lines.at(i));
        double x = text.rect.left();
        // A line wider than its rectangle gets a negative offset here and starts left of it;
        // centred, it sticks out equally on both sides.
        if (text.align == Align::Right) x += text.rect.width() - width;
        else if (text.align == Align::Center) x += (text.rect.width() - width) / 2;
        out.append(QRectF(x, text.rect.top() + i * fm.lineSpacing(), width, height));
    }
    return out;
}

namespace {

// Two rectangles that share more than the rounding of a fit.
bool Overlap(const QRectF &a, const QRectF &b)
{
    return a.right() > b.left() + kSlack && b.right() > a.left() + kSlack && a.bottom() > b.top() + kSlack &&
           b.bottom() > a.top() + kSlack;
}

bool Within(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack &&
           inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

} // namespace

// Looks at texts alone, page by page: first each text against its own box, the printable area and
// the footer, then the texts against each other. One text can appear several times, once for each
// kind of trouble and once for each text it covers.
QList<Misfit> Misfits(const Document &document)
{
    QList<Misfit> out;
    const auto printer = MakePrinter(document.orientation);
    for (int p = 0; p < document.pages.size(); ++p) {
        const Page &page = document.pages.at(p);
        struct Drawn {
            const DrawOp *op;
            QList<QRectF> lines;
        };
        // Holds pointers into the document's own steps, which stay unchanged while the page is
        // checked.
        QList<Drawn> drawn;
        for (int k = 0; k < page.ops.size(); ++k) {
            const DrawOp &op = page.ops.at(k);
            if (op.kind != DrawOp::Kind::Text) continue;
            // An unwrapped text is measured with no height limit, so its width alone decides.
            const FittedText again =
                FitText(op.font, printer.get(), op.text, op.rect.width(), op.wrap ? op.rect.height() : 0, op.wrap);
            if (!op.whole.isEmpty()) out.append({p, op.box, op.whole, MisfitKind::Cut, {}});
            else if (!again.fits) out.append({p, op.box, op.text, MisfitKind::PastItsBox, {}});
            // A line is held by the room of its font size; its descenders may reach below,
            // into the gap between lines, as FitText holds it.
            QList<QRectF> lines = TextLineBoxes(op, printer.get());
            for (QRectF &line : lines) line.setHeight(ToQFont(op.font).pixelSize());
            // The footer's own steps are left out of the bodyBottom test, as they stand below it
            // by design.
            const bool inFooter = page.footerFrom >= 0 && k >= page.footerFrom;
            for (const QRectF &line : lines) {
                if (!document.printable.isEmpty() && !Within(line, document.printable)) {
                    out.append({p, op.box, op.text, MisfitKind::OffThePage, {}});
                    // One line outside is enough to report the text; the break also skips the
                    // footer test for it.
                    break;
                }
                if (page.footerFrom >= 0 && !inFooter && line.bottom() > page.bodyBottom + kSlack) {
                    out.append({p, op.box, op.text, MisfitKind::OverFooter, {}});
                    break;
                }
            }
            drawn.append({&op, lines});
        }
        // Each text against every other of the page, line by line.
        for (int a = 0; a < drawn.size(); ++a)
            for (int b = a + 1; b < drawn.size(); ++b) {
                // b starts after a, so a pair is reported once, under the text drawn first,
                // however many of their lines meet.
                bool over = false;
                for (const QRectF &la : drawn.at(a).lines)
                    for (const QRectF &lb : drawn.at(b).lines) over = over || Overlap(la, lb);
                if (!over) continue;
                const DrawOp &x = *drawn.at(a).op, &y = *drawn.at(b).op;
                out.append({p, x.box, x.text, MisfitKind::OverText, QStringLiteral("%1 \"%2\"").arg(y.box, y.text)});
            }
    }
    return out;
}

void Print(const Document &document)
{
    auto printer = PrinterFor(document);
    PaintDocument(*printer, document);
    // Reached only when painting has not thrown, so a printout whose printer could not be opened
    // is not announced.
    if (OnPrinted) OnPrinted(document);
}

void WritePdf(const Document &document, const QString &path)
{
    auto printer = PrinterFor(document);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    // With no margins the printable area is the whole sheet, so drawn pages start at the paper's
    // corner in the PDF.
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!document.pageSize.isEmpty()) {
        // The paper is named upright; the orientation turns it.
        QSizeF upright = document.pageSize / 20.0;
        // A landscape A4 page of about 842 by 595 points is turned back to 595 by 842 here;
        // without this the orientation set below would turn it twice.
        if (document.orientation == QPageLayout::Landscape) upright.transpose();
        printer->setPageSize(QPageSize(upright, QPageSize::Point, QString(), QPageSize::ExactMatch));
    }
    printer->setPageOrientation(document.orientation);
    PaintDocument(*printer, document);
}

} // namespace Reports
