#include "labels/UnitBarcode.h"

namespace Labels {

std::optional<QString> BarcodeRefusal(const QString &barcode, const LabelCarries &labelCarries)
{
    if (barcode.isEmpty()) return std::nullopt;
    for (const QChar c : barcode) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The barcode holds a control character, which no label can carry. Scan or type it again.");
        if (c.unicode() > 0xFF)
            return QStringLiteral("The barcode holds a character that no label can carry. Scan or type it again.");
    }
    if (!labelCarries(barcode))
        return QStringLiteral("The barcode is too long for a label. Scan or type it again.");
    return std::nullopt;
}

} // namespace Labels
