/*
 * Masks a card number down to its last four characters and places a stored number's last group in
 * the window's boxes.
 */
#include "sales/CardDetails.h"

namespace Sales {

QString MaskCardNumber(const QString &digits)
{
    QString plain = digits;
    plain.remove(QLatin1Char(' '));
    if (plain.size() <= 4) return plain;
    return QString(plain.size() - 4, QLatin1Char('*')) + plain.right(4);
}

CardBoxes CardGroups(const QString &stored)
{
    CardBoxes out;
    const QString number = stored.trimmed();
    out.fifthVisible = number.size() != 16;
    if (number.isEmpty()) return out;
    // Sixteen characters give (16 - 1) / 4 = 3, the fourth box; longer numbers stop at index 4.
    const int last = std::min<int>((int(number.size()) - 1) / 4, 4);
    out.boxes[size_t(last)] = number.mid(last * 4, 4);
    return out;
}

} // namespace Sales
