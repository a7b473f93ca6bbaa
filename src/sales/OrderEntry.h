#pragma once
// The plain rules behind the sales order window's boxes: how a card-number group is
// checked, how a customer's address is laid out, how the list shows a date, and the
// two small reads the window makes of an order and a unit.
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace Sales {

// One card-number box as Save reads it: the typed text with its dots dropped, and
// whether that is exactly four digits.
struct CardGroup {
    QString text;
    bool valid = false;
};
CardGroup CheckCardGroup(const QString &typed);

// A customer's address lines (the street lines, town, county and post code, in order) as
// one block: the filled lines, each ended by CR LF except a post code closing the block.
QString AddressBlock(const std::array<QString, 6> &lines);

// A stored date and time shown day first; the usual ISO form is rearranged directly.
QString ListedDateTime(const QVariant &stored);

// The order's stored status, trimmed ("" for no order or one that is gone).
QString StoredOrderStatus(qint64 orderNo);
// The notes of the unit with the barcode (nothing when there is no such unit).
std::optional<QString> UnitNotes(const QString &barcode);
// The same as stored (a null kept null), for a save to be guarded by.
std::optional<QVariant> StoredUnitNotes(const QString &barcode);

} // namespace Sales
