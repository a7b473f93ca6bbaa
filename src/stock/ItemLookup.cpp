#include "stock/ItemLookup.h"

#include "core/Seams.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <vector>

namespace Stock {

namespace {

std::optional<QVariantMap> firstWhere(const QString &table, const QString &column, const QVariant &value,
                                      QSqlDatabase db)
{
    // Table and column names are fixed in FindItem; the text is always a bound value.
    return Db::FirstRow(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + column +
                            QStringLiteral(" = ? LIMIT 1"),
                        {value}, db);
}

// What the unit window shows of a unit, then its purchase order's details.
const QStringList &unitColumns()
{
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
    static const QStringList cols = {QStringLiteral("PO_No"), QStringLiteral("Delivery_Date"),
                                     QStringLiteral("Supplier_No")};
    return cols;
}

// The unit and its purchase order's details in one statement.
QString unitStatement(const QString &table, const QString &column)
{
    QStringList select;
    for (const QString &c : unitColumns()) select << QStringLiteral("u.") + c;
    for (const QString &c : orderColumns()) select << QStringLiteral("p.") + c;
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
           QStringLiteral(" AS u LEFT JOIN purchase_order AS p ON p.PO_No = u.PO_No WHERE u.") + column +
           QStringLiteral(" = ? LIMIT 1");
}

// The places of the unit's columns in the order of their names: a row is filled from the
// end without a search for each name.
const std::vector<int> &unitColumnsByName()
{
    static const std::vector<int> order = [] {
        std::vector<int> o(unitColumns().size());
        std::iota(o.begin(), o.end(), 0);
        std::sort(o.begin(), o.end(), [](int a, int b) { return unitColumns().at(a) < unitColumns().at(b); });
        return o;
    }();
    return order;
}

std::optional<ItemFound> unitWhere(ItemKind kind, const QString &statement, const QString &text, QSqlDatabase db)
{
    const auto values = Db::FirstValues(statement, {text}, db);
    if (!values) return std::nullopt;
    ItemFound f;
    f.kind = kind;
    const QStringList &cols = unitColumns();
    const int n = int(cols.size());
    for (int i : unitColumnsByName()) f.row.insert(f.row.cend(), cols.at(i), values->at(i));
    const QVariant despatch = f.row.value(QStringLiteral("Despatch_No"));
    f.despatchNo = despatch.isNull() ? 0 : despatch.toLongLong();
    const QVariant po = f.row.value(QStringLiteral("PO_No"));
    // The order's own number is never null: a null one means there is no such order.
    if (!po.isNull() && !po.toString().trimmed().isEmpty() && !values->at(n).isNull()) {
        QVariantMap order;
        for (int i = 0; i < int(orderColumns().size()); ++i) order.insert(orderColumns().at(i), values->at(n + i));
        f.purchaseOrder = order;
    }
    return f;
}

} // namespace

bool IsNumericText(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    return re.match(text).hasMatch();
}

ItemFound FindItem(const QString &text, QSqlDatabase db)
{
    if (text.isEmpty() || text == QLatin1String("0")) return {};
    static const QString inStock[] = {unitStatement(QStringLiteral("stock_items"), QStringLiteral("Barcode_No")),
                                      unitStatement(QStringLiteral("stock_items"), QStringLiteral("Serial_No")),
                                      unitStatement(QStringLiteral("stock_items"), QStringLiteral("Stock_Code"))};
    static const QString released[] = {unitStatement(QStringLiteral("released_items"), QStringLiteral("Barcode_No")),
                                       unitStatement(QStringLiteral("released_items"), QStringLiteral("Serial_No"))};
    for (const QString &statement : inStock)
        if (auto f = unitWhere(ItemKind::StockUnit, statement, text, db)) return *f;

    if (IsNumericText(text)) {
        bool whole = false;
        const qint64 code = text.trimmed().toLongLong(&whole);
        std::optional<QVariantMap> line;
        if (whole) line = firstWhere(QStringLiteral("stock_batch"), QStringLiteral("Batch_Code"), code, db);
        if (!line) line = firstWhere(QStringLiteral("stock_batch"), QStringLiteral("Stock_Code"), text, db);
        if (line) {
            ItemFound f;
            f.kind = ItemKind::StockLine;
            f.row = *line;
            return f;
        }
        return {};
    }
    for (const QString &statement : released)
        if (auto f = unitWhere(ItemKind::SoldUnit, statement, text, db)) return *f;
    Seams::MsgBox(QStringLiteral("This Item cannot be found either by Barcode or Serial Number"),
                  Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Result"));
    return {};
}

} // namespace Stock
