#include "stock/ItemLookup.h"

#include "core/Seams.h"

#include <QRegularExpression>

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

ItemFound unit(ItemKind kind, const QVariantMap &row, QSqlDatabase db)
{
    ItemFound f;
    f.kind = kind;
    f.row = row;
    const QVariant despatch = row.value(QStringLiteral("Despatch_No"));
    f.despatchNo = despatch.isNull() ? 0 : despatch.toLongLong();
    const QVariant po = row.value(QStringLiteral("PO_No"));
    if (!po.isNull() && !po.toString().trimmed().isEmpty())
        f.purchaseOrder = Db::FirstRow(
            QStringLiteral("SELECT PO_No, Delivery_Date, Supplier_No FROM purchase_order WHERE PO_No = ? LIMIT 1"),
            {po.toLongLong()}, db);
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
    const QString stock = QStringLiteral("stock_items");
    for (const char *column : {"Barcode_No", "Serial_No", "Stock_Code"})
        if (const auto row = firstWhere(stock, QString::fromLatin1(column), text, db))
            return unit(ItemKind::StockUnit, *row, db);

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
    const QString released = QStringLiteral("released_items");
    for (const char *column : {"Barcode_No", "Serial_No"})
        if (const auto row = firstWhere(released, QString::fromLatin1(column), text, db))
            return unit(ItemKind::SoldUnit, *row, db);
    Seams::MsgBox(QStringLiteral("This Item cannot be found either by Barcode or Serial Number"),
                  Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Result"));
    return {};
}

} // namespace Stock
