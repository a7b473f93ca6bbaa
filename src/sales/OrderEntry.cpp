/*
 * Checks and formats what the sales order window's boxes hold, and reads an order's status and a
 * unit's notes from the database. The functions keep no state and do not call each other, except
 * that UnitNotes turns the value from StoredUnitNotes into text.
 */
#include "sales/OrderEntry.h"

#include "data/Dates.h"
#include "core/Helpers.h"
#include "data/Database.h"

#include <algorithm>

namespace Sales {

CardGroup CheckCardGroup(const QString &typed)
{
    CardGroup g;
    g.text = typed;
    g.text.remove(QLatin1Char('.'));
    const QString &t = g.text;
    const bool digits = std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
    // The dots are gone by now, so "12.34" passes as "1234"; an empty box fails on its length.
    g.valid = !(!OstrevanBas::IsNumericText(t) || t.startsWith(QLatin1Char('-')) || t.size() != 4 || !digits);
    return g;
}

QString AddressBlock(const std::array<QString, 6> &lines)
{
    QStringList parts;
    for (const QString &l : lines)
        if (!l.isEmpty()) parts << l;
    QString block;
    for (int k = 0; k < parts.size(); ++k) {
        block += parts[k];
        // Only a filled post code, the sixth line, closes the block without a line break.
        const bool postCode = k == parts.size() - 1 && !lines[5].isEmpty();
        if (!postCode) block += QStringLiteral("\r\n");
    }
    return block;
}

QString ListedDateTime(const QVariant &stored)
{
    const QString s = Db::Text(stored);
    // Nineteen characters with these separators have year, month, day and time at fixed places;
    // anything else goes through Dates::ShowDateTime.
    if (s.size() == 19 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-') &&
        (s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')))
        return s.mid(8, 2) + QLatin1Char('/') + s.mid(5, 2) + QLatin1Char('/') + s.left(4) + QLatin1Char(' ') + s.mid(11);
    return Dates::ShowDateTime(stored);
}

QString StoredOrderStatus(qint64 orderNo)
{
    if (orderNo < 1) return QString();
    return Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {orderNo}))
        .trimmed();
}

std::optional<QVariant> StoredUnitNotes(const QString &barcode)
{
    const auto notes = Db::FirstRow(QStringLiteral("SELECT Notes FROM stock_items WHERE Barcode_No = ?"), {barcode});
    // Nothing means no such unit, whereas a unit without notes gives a null value.
    if (!notes) return std::nullopt;
    return notes->value(QStringLiteral("Notes"));
}

std::optional<QString> UnitNotes(const QString &barcode)
{
    const auto notes = StoredUnitNotes(barcode);
    if (!notes) return std::nullopt;
    return Db::Text(*notes);
}

} // namespace Sales
