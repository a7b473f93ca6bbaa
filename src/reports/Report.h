#pragma once
// The banded report layer every printout is built on (it paints, so it lives in
// ostrevan_ui). Lengths are twips (1/1440 inch) from a band's top-left corner.
//
//   Reports::Report r;
//   r.title = "Purchase Order";                 // the preview's caption
//   r.width = 10680; r.leftMargin = r.rightMargin = r.topMargin = r.bottomMargin = 567;
//   r.orientation = QPageLayout::Portrait;      // unset: the program's printer's orientation
//   r.reportHeader.height = 5805;
//   r.reportHeader.add(Reports::Label("Label5", 6780, 300, 3840, 330, "Purchase Order"));
//   r.reportHeader.add(Reports::Label("lblOrderNo", 8520, 4260, 2055, 285)).framed();
//   r.reportHeader.add(Reports::Picture("Image1", 0, 285, 3975, 1710)).file = logoPath;
//   r.pageHeader.height = 435;  r.pageHeader.add(Reports::Line(0, 420, 10680, 0));
//   r.detail.height = 735;
//   r.detail.add(Reports::Field("txtQuantity", 0, 105, 615, 240, "Quantity"));
//   r.detail.add(Reports::Field("Text1", 2175, 390, 6345, 330, "Specification")).growing();
//   r.detail.add(Reports::Field("txtSalesPrice", 8925, 120, 1440, 240, "Sales_Price"))
//       .formatted([](const QVariant &v) { return MyMoneyText(v); });
//   r.setText("lblOrderNo", "1234");            // a label or unbound field set by name (filling step)
//   r.setQuery(std::move(query));               // or r.setRows(list): one detail band per row
//   Reports::Document doc = Reports::Layout(r); // throws AppError 8542 when too wide for the paper
//   ReportPreview::Show(doc);                   // reports/ui/ReportPreview.h: child window with Print
//   Reports::Print(doc);                        // the program's printer, all pages, no dialog
//   Reports::WritePdf(doc, path);
//
// The program's printer (ProgramPrinter.h) is chosen with Reports::ChooseProgramPrinter();
// invoice and credit printouts hold portrait with PrintBas::OrientationScope.
// Paging: the report header once on page 1 (above that page's header), the page header
// atop every page, the page footer at every page's foot, the report footer after the
// last detail; a band that does not fit below the current one starts the next page,
// and one taller than a page (or than what the first page leaves) is cut between the
// lines of its texts and goes on below the next page's header.
// Texts are measured on the printer (Document.h FitText) and wrap within their width;
// a can-grow item grows downward, its band grows, the items below it move down as much
// and an item it would reach into moves below its foot; any other text its box cannot
// hold is cut to the box (at the character in a box of one line), never drawn over a
// neighbour (Misfits lists what was cut, and any text over another, over the page
// footer or off the page).
#include "reports/Barcode.h"
#include "reports/Document.h"

#include <QByteArray>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace Reports {

// The error a report wider than the paper raises (callers show "Width is greater than paper size!").
inline constexpr int ErrWidthGreaterThanPaper = 8542;

enum class ItemKind { Label, Field, Box, Line, Picture, Barcode };

struct Item {
    ItemKind kind = ItemKind::Label;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    QString text;    // a label's caption, an unbound field's value, an unbound barcode's data
    QString column;  // a field or barcode bound to this detail column
    std::function<QString(const QVariant &)> format;  // a bound value's text (default: as stored, Null empty)
    std::optional<Font> font;                          // the report's font when unset
    Align align = Align::Left;
    bool frame = false;    // a thin solid border round the box
    bool canGrow = false;
    QString file;          // a picture's file
    QByteArray bytes;      // or its bytes
    Symbology symbology = Symbology::Code39;
    double narrowBar = 15;  // a barcode's module; its bars are `height` high and narrowed to `width` when set

    Item &aligned(Align a) { align = a; return *this; }
    Item &bound(const QString &col) { column = col; return *this; }
    Item &withFont(const Font &f) { font = f; return *this; }
    Item &framed(bool on = true) { frame = on; return *this; }
    Item &growing(bool on = true) { canGrow = on; return *this; }
    Item &formatted(std::function<QString(const QVariant &)> f) { format = std::move(f); return *this; }
};

Item Label(const QString &name, double left, double top, double width, double height, const QString &text = {});
Item Field(const QString &name, double left, double top, double width, double height, const QString &column = {});
Item Box(double left, double top, double width, double height);
// A line from (left, top) to (left + width, top + height).
Item Line(double left, double top, double width, double height);
Item Picture(const QString &name, double left, double top, double width, double height);
Item Barcode(const QString &name, double left, double top, Symbology symbology, double narrowBar, double height,
             const QString &data = {});

// Resizes a box so its longer side becomes `side`, keeping its proportions (single
// precision, as the logo boxes are fitted).
void FitLongerSide(Item &box, double side);

struct Band {
    double height = 0;
    QList<Item> items;
    Item &add(Item item)
    {
        items.append(std::move(item));
        return items.last();
    }
    Item *find(const QString &name);
};

// Printed around the details whenever the key column's value changes.
struct Group {
    QString keyColumn;
    Band header, footer;
};

class Report {
public:
    QString title;
    double width = 0;
    double leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    std::optional<QPageLayout::Orientation> orientation;
    Font font;
    Band reportHeader, pageHeader, detail, pageFooter, reportFooter;
    QList<Group> groups;  // outermost first

    void setRows(QList<QVariantMap> rows);
    // Read once, forward only, while the report is laid out.
    void setQuery(QSqlQuery query);

    // The item of that name in any band, or null.
    Item *find(const QString &name);
    // Sets a label's caption or an unbound field's value; throws AppError for an unknown name.
    void setText(const QString &name, const QString &text);

private:
    friend Document Layout(const Report &report);
    QList<QVariantMap> m_rows;
    mutable std::optional<QSqlQuery> m_query;  // consumed by Layout
};

// Lays the report out on the program's printer's paper. Throws AppError
// ErrWidthGreaterThanPaper when width and both margins are wider than the paper in the
// job's orientation, before anything else.
Document Layout(const Report &report);

} // namespace Reports
