/*
 * Finds the unit or stock line that a typed text refers to, trying one column after another until
 * a row matches. Units are read together with their purchase order in one joined statement, whose
 * cells are split by position into two rows. The column lists therefore drive the SELECT, the row
 * names and the positions alike, and must stay the single source for all three. A text that
 * matches no unit in stock goes on to stock lines if numeric, and to sold units otherwise.
 */
#include "stock/ItemLookup.h"

#include "core/Seams.h"

#include <QRegularExpression>


namespace Stock {

namespace {

std::optional<Db::Row> firstWhere(const QString &table, const QString &column, const QVariant &value,
                                  QSqlDatabase db)
{
    // Table and column names are fixed in FindItem; the text is always a bound value.
    std::optional<Db::Row> row;
    // The row is filled inside the callback, so it stays empty when no row is read.
    Db::ReadFirstRow(
        QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ? LIMIT 1"),
        {value}, [&](const Db::Cells &cells) { row.emplace(cells, std::make_shared<const Db::RowNames>(cells.names())); },
        db);
    return row;
}

// What the unit window shows of a unit, then its purchase order's details.
const QStringList &unitColumns()
{
    // The order here is the order of the cells in the joined SELECT. The same list serves
    // stock_items and released_items, so a column added here must exist in both tables.
    static const QStringList cols = {
        QStringLiteral("id"),           QStringLiteral("Barcode_No"),   QStringLiteral("Serial_No"),
        QStringLiteral("Batch_Code"),   QStringLiteral("Category"),     QStringLiteral("Sub_Category"),
        QStringLiteral("Manufacturer"), QStringLiteral("Model_Name"),   QStringLiteral("Part_Number"),
        QStringLiteral("Interface"),    QStringLiteral("Stock_Code"),   QStringLiteral("Specification"),
        QStringLiteral("Location"),     QStringLiteral("Grade"),        QStringLiteral("Condition"),
        QStringLiteral("Fault_Report"), QStringLiteral("Engineer"),     QStringLiteral("Status"),
        QStringLiteral("Despatch_No"),  QStringLiteral("PO_No"),        QStringLiteral("Supplier_No"),
        QStringLiteral("Unit_Price"),   QStringLiteral("Sales_Price"),  QStringLiteral("Extra1"),
        QStringLiteral("Extra2"),       QStringLiteral("Extra3"),       QStringLiteral("Extra4"),
        QStringLiteral("Extra5"),
    };
    return cols;
}
const QStringList &orderColumns()
{
    // PO_No must stay first: unitWhere tests the first cell after the unit's columns to learn
    // whether the order exists.
    static const QStringList cols = {QStringLiteral("PO_No"), QStringLiteral("Delivery_Date"),
                                     QStringLiteral("Supplier_No")};
    return cols;
}

// The unit and its purchase order's details in one statement.
QString unitStatement(const QString &table, const QString &column)
{
    // The u. and p. prefixes are needed because PO_No and Supplier_No are in both lists. The LEFT
    // JOIN keeps a unit whose order is missing, with nulls in the order's cells.
    QStringList select;
    for (const QString &c : unitColumns()) select << QStringLiteral("u.") + c;
    for (const QString &c : orderColumns()) select << QStringLiteral("p.") + c;
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
           QStringLiteral(" AS u LEFT JOIN purchase_order AS p ON p.PO_No = u.PO_No WHERE u.") + column +
           QStringLiteral(" = ? LIMIT 1");
}

// The names made once, for the unit's row and its order's.
const std::shared_ptr<const Db::RowNames> &unitNames()
{
    static const auto names = std::make_shared<const Db::RowNames>(unitColumns());
    return names;
}
const std::shared_ptr<const Db::RowNames> &orderNames()
{
    static const auto names = std::make_shared<const Db::RowNames>(orderColumns());
    return names;
}

// Runs one prepared unitStatement text and tags the hit with the given kind; an empty result tells
// FindItem to try the next statement.
std::optional<ItemFound> unitWhere(ItemKind kind, const QString &statement, const QString &text, QSqlDatabase db)
{
    std::optional<ItemFound> found;
    Db::ReadFirstRow(
        statement, {text},
        [&](const Db::Cells &cells) {
            ItemFound &f = found.emplace();
            f.kind = kind;
            f.row = Db::Row(cells, unitNames());
            // Positions are worked out once, which holds because the column list never changes
            // while the program runs.
            static const int despatchAt = int(unitColumns().indexOf(QStringLiteral("Despatch_No")));
            static const int poAt = int(unitColumns().indexOf(QStringLiteral("PO_No")));
            const QVariant despatch = cells.value(despatchAt);
            f.despatchNo = despatch.isNull() ? 0 : despatch.toLongLong();
            const QVariant po = cells.value(poAt);
            // The order's own number is never null: a null one means there is no such order.
            const int n = int(unitColumns().size());
            // The 28 unit columns fill cells 0 to 27, so the order's row starts at cell 28. A
            // blank PO_No on the unit counts as no order even if the join matched one.
            if (!po.isNull() && !po.toString().trimmed().isEmpty() && !cells.isNull(n))
                f.purchaseOrder.emplace(cells, orderNames(), n);
        },
        db);
    return found;
}

} // namespace

// Accepts "12", " -3.5 ", "7." and ".5"; refuses an empty text, "1e5" and "1,000".
bool IsNumericText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    return re.match(text).hasMatch();
}

ItemFound FindItem(const QString &text, QSqlDatabase db)
{
    if (text.isEmpty() || text == QLatin1String("0")) return {};
    // Built on the first call and kept. The array order is the search order, so a barcode match
    // beats a serial number match, and that beats a stock code.
    static const QString inStock[] = {unitStatement(QStringLiteral("stock_items"), QStringLiteral("Barcode_No")),
                                      unitStatement(QStringLiteral("stock_items"), QStringLiteral("Serial_No")),
                                      unitStatement(QStringLiteral("stock_items"), QStringLiteral("Stock_Code"))};
    static const QString released[] = {unitStatement(QStringLiteral("released_items"), QStringLiteral("Barcode_No")),
                                       unitStatement(QStringLiteral("released_items"), QStringLiteral("Serial_No"))};
    for (const QString &statement : inStock)
        if (auto f = unitWhere(ItemKind::StockUnit, statement, text, db)) return *f;

    if (IsNumericText(text)) {
        bool whole = false;
        // "12.5" is numeric but not whole, so it skips Batch_Code and is tried as a Stock_Code
        // only. " 42 " is looked up as batch 42, but its spaces stay in the Stock_Code search.
        const qint64 code = text.trimmed().toLongLong(&whole);
        std::optional<Db::Row> line;
        if (whole) line = firstWhere(QStringLiteral("stock_batch"), QStringLiteral("Batch_Code"), code, db);
        if (!line) line = firstWhere(QStringLiteral("stock_batch"), QStringLiteral("Stock_Code"), text, db);
        if (line) {
            ItemFound f;
            f.kind = ItemKind::StockLine;
            f.row = *line;
            return f;
        }
        // A numeric text ends here, hit or not, so the released statements and the message below
        // serve other texts only.
        return {};
    }
    for (const QString &statement : released)
        if (auto f = unitWhere(ItemKind::SoldUnit, statement, text, db)) return *f;
    Seams::MsgBox(QStringLiteral("This Item cannot be found either by Barcode or Serial Number"),
                  Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Result"));
    return {};
}

} // namespace Stock
