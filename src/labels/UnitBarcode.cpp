#include "labels/UnitBarcode.h"

#include "core/SymbolCharacters.h"
#include "labels/LabelTemplates.h"

namespace Labels {

std::optional<QString> BarcodeRefusal(const QString &barcode, const LabelCarries &labelCarries)
{
    if (barcode.isEmpty()) return std::nullopt;
    for (const QChar c : barcode) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The barcode holds a control character, which no label can carry. Scan or type it again.");
        if (!OstrevanBas::SymbolCarries(c))
            return QStringLiteral("The barcode holds a character that no label can carry. Scan or type it again.");
    }
    // Only the two-across label is printed with the unit's barcode on it.
    if (OstrevanBas::IsIntermecPrinter() && !labelCarries(barcode))
        return QStringLiteral("The barcode is too long for a label. Scan or type it again.");
    return std::nullopt;
}

} // namespace Labels
