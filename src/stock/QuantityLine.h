#pragma once
// Quantity stock lines: counted lines without units of their own. Creating one,
// adjusting its available count, correcting it, storing its label template and
// removing it. Windows gather the entries; nothing here asks the user anything.
#include "core/Currency.h"
#include "core/Outcome.h"
#include "core/WriteBack.h"
#include "data/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QTime>
#include <optional>

class LookupList;

namespace QuantityLine {

// A typed price: blanks around it, a pound sign, thousands separators, a sign, one
// decimal point and an exponent are accepted; read exactly.
std::optional<Currency> ReadPrice(const QString &text);
inline bool IsPriceText(const QString &text) { return ReadPrice(text).has_value(); }

// A typed quantity as a whole number: halves go to the even neighbour (2.5 -> 2,
// 3.5 -> 4). Nothing for text that is no number or lies outside 32 bits.
std::optional<int> ReadQuantity(const QString &text);

// The leading whole number of a text ("15 units" -> 15; none -> 0).
int LeadingNumber(const QString &text);

// The creation marker held in Status until the line has its batch code: the time
// as hhmmss followed by the user's name, cut to 15 characters.
QString CreationMarker(const QTime &time, const QString &userName);

// What "Add to Stock" saves for a new line, as the window shows it.
struct NewLine {
    QString modelName, manufacturer, specification, category;
    int quantity = 0;
    QString supplier;       // caption of the supplier label
    QString poNo;           // the purchase order shown in the list, empty for none
    QString location, subCategory, partNumber, serialNo;
    QString salesPrice, costPrice; // typed; empty is 0
    QString stockCode;      // empty: falls back to batchCodeText
    QString batchCodeText;
    bool reorder = false;
    QString reorderLevel;
    QString condition;
    bool direct = false;
};

// Inserts the line (Multi_Item and Direct always written), gives it its batch code
// (Stock::GiveLineCode: its own id while no other line holds that) and Status
// "Complete", in one transaction (the caller's when open).
// Returns the batch code. Throws AppError when the database refuses.
qint64 SaveNewLine(const NewLine &line, QSqlDatabase db = Db::ControlCN());

// The box an entry that fails its check sends the user back to.
enum class EntryBox { None, Location, ModelName, Manufacturer, CostPrice, SalesPrice, Specification };
struct Refusal {
    QString message, title;
    EntryBox box = EntryBox::None;
};
// The first check a new line fails, in the order they are asked; none when it may be
// saved. `shownPONo` is the order number shown for a line that has one already.
std::optional<Refusal> NewLineRefusal(const NewLine &line, const QString &shownPONo);

// Adds the quantity to the line's available count in one statement; the count may
// reach 0 but never fall below it. False when no line was changed (no such line, or
// the count would fall below 0).
bool AdjustAvailable(qint64 batchCode, int quantity, QSqlDatabase db = Db::ControlCN());

// The correction "Update" writes (texts trimmed, case kept).
struct LineEdits {
    QString specification, location, manufacturer, modelName, category;
    QString costPrice, salesPrice;   // written when not empty after trimming, unrounded
    bool reorder = false;
    QString reorderLevel;            // written with Reorder when ticked and not empty
    QString serialNo, subCategory, stockCode, partNumber;
    QString templateName;            // written when not empty
    QString condition;
};
// The first check a correction fails; none when it may be written.
std::optional<Refusal> UpdateRefusal(const LineEdits &edits);
// Writes onto the line what the window's user changed since it was filled (loaded.edits
// against now), each column only while it holds what the window was filled with
// (loaded.row): one statement in its own transaction (the caller's when open). `step`
// follows the building of the statement, so a failure names the column being built.
// NotFound when there is no such line; refused, nothing written, when a column the user
// changed was changed elsewhere since (WriteBack).
Outcome UpdateLine(qint64 batchCode, const Loaded<LineEdits> &loaded, const LineEdits &now, QString &step,
                   QSqlDatabase db = Db::ControlCN());

// Marks the saved line "Deleted", named by its id and batch code, while nothing keeps a
// row of it (stock/UnitPlace.h); refused, naming what does, otherwise. NotFound when no
// line matched.
Outcome RemoveLine(qint64 id, qint64 batchCode, QSqlDatabase db = Db::ControlCN());

// Stores the label template last used for the line's labels.
void SetTemplate(qint64 batchCode, const QString &templateName, QSqlDatabase db = Db::ControlCN());

// The line's stock_batch row, every column (the first row when several share the code).
std::optional<QVariantMap> LineRow(qint64 batchCode, QSqlDatabase db = Db::ControlCN());

// A price box's text for a stored price: two places, "0.00" for none.
QString PriceBoxText(const QVariant &price);

// The row of the purchase order list (cells: number, delivery date, supplier) whose
// number equals the typed one as a number; none when no row matches.
std::optional<int> FindOrder(const LookupList &orders, const QString &poNo);

// The reads behind the purchase-order-driven lists. Text comparisons follow the
// database's rules (letter case does not count).
QList<QVariantMap> OrderLines(qint64 poNo, QSqlDatabase db = Db::ControlCN());
QList<QVariantMap> OrderLinesInCategory(qint64 poNo, const QString &category, QSqlDatabase db = Db::ControlCN());
// Manufacturer of every stock line of the category, deleted lines too.
QList<QVariantMap> CategoryLineMakers(const QString &category, QSqlDatabase db = Db::ControlCN());
// The first order line of that maker, category and model (Unit_Price, Specification, Quantity, Stock_Code).
std::optional<QVariantMap> OrderLineFor(qint64 poNo, const QString &manufacturer, const QString &category,
                                        const QString &model, QSqlDatabase db = Db::ControlCN());
// The lists' entries: every maker of the rows, and every model of the rows of one
// maker; trimmed, each once, in alphabetical order with letter case ignored.
QStringList MakersOf(const QList<QVariantMap> &rows);
QStringList ModelsOf(const QList<QVariantMap> &rows, const QString &maker);
// The label template names, each once, in the order they were first stored.
QStringList TemplateNames(QSqlDatabase db = Db::ControlCN());

// What the quantity line window holds when it puts items on a sales order.
struct OrderRequest {
    qint64 batchCode = 0;
    QString availableText;  // the window's available count
    QString quantityText;   // the number typed
    bool suppliedDirect = false;
    QString category, manufacturer, modelName, specification, location;
    QString poNo, supplier, sellPrice, costPrice;
};

} // namespace QuantityLine
