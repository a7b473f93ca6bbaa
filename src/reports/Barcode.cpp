/*
 * Turns text into bar rectangles in twips and finds a place for a symbol on a printer's dots.
 * MakeBarcode has libzint encode the data and draw it as vectors, then rescales these to the
 * wanted module. FitSymbolOnDots needs no symbol, just a module count such as the one MakeBarcode
 * returns.
 */
#include "reports/Barcode.h"

#include "core/SymbolCharacters.h"
#include "data/AppError.h"

#include <zint.h>

#include <cmath>
#include <memory>

namespace Reports {

BarcodeSymbol MakeBarcode(Symbology symbology, const QString &data, double narrowBar, double height, double maxWidth)
{
    BarcodeSymbol out;
    if (data.isEmpty()) return out;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) throw AppError(ErrorNumber::Generic, QStringLiteral("Out of memory for a barcode"));
    symbol->symbology = symbology == Symbology::Code39 ? BARCODE_EXCODE39 : BARCODE_CODE128;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->height = 50;
    // This has to come before toLatin1, which can replace a character outside Latin-1 and so
    // encode other data than was asked for.
    for (const QChar c : data)
        if (!OstrevanBas::SymbolCarries(c))
            throw AppError(ErrorNumber::Generic, QStringLiteral("The barcode %1 cannot be made: it holds %2").arg(data, c));
    const QByteArray bytes = data.toLatin1();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                   int(bytes.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol is still made.
    if (rc >= ZINT_ERROR)
        throw AppError(ErrorNumber::Generic,
                       QStringLiteral("The barcode %1 cannot be made: %2").arg(data, QString::fromLatin1(symbol->errtxt)));
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector)
        throw AppError(ErrorNumber::Generic, QString::fromLatin1(symbol->errtxt));

    // The vector's unit is libzint's own; scale it by the symbol's width in modules.
    double minX = 1e300, maxX = -1e300;
    for (auto *r = symbol->vector->rectangles; r; r = r->next) {
        minX = qMin(minX, double(r->x));
        maxX = qMax(maxX, double(r->x + r->width));
    }
    out.modules = symbol->width;
    // With no rectangles minX stays above maxX, so this also keeps the division below from a zero
    // or negative span.
    if (out.modules <= 0 || maxX <= minX) return out;
    double module = narrowBar;
    // For example, 100 modules of 15 twips take 1500; with a maxWidth of 1200 the module becomes
    // 12.
    if (maxWidth > 0 && module * out.modules > maxWidth) module = maxWidth / out.modules;
    const double unit = module * out.modules / (maxX - minX);
    for (auto *r = symbol->vector->rectangles; r; r = r->next)
        out.bars.append(QRectF((r->x - minX) * unit, 0, r->width * unit, height));
    out.width = module * out.modules;
    return out;
}

SymbolFit FitSymbolOnDots(int modules, double labelLeft, double wantedLeft, double labelWidth, double dot,
                          double wantedModule)
{
    SymbolFit out;
    if (modules <= 0 || dot <= 0) return out;
    const double q = kQuietZoneModules;
    // With dots of 4.8 twips, 7.2 / 4.8 = 1.5 gives 2 dots, a module of 9.6. The 1e-9 keeps
    // rounding noise from adding a dot to an exact quotient.
    const int fewest = int(std::ceil(kNarrowestModule / dot - 1e-9));
    for (int dots = qMax(fewest, int(std::floor(wantedModule / dot + 1e-9))); dots >= fewest; --dots) {
        out.module = dots * dot;
        // Rounded up on the page, not on the label. With labelLeft 100, wantedLeft 50, module 9.6
        // and dot 4.8, the quiet zone asks for 96, so 196 moves up to 196.8 and left is 96.8.
        const double start = std::ceil((labelLeft + qMax(wantedLeft, q * out.module)) / dot - 1e-9) * dot;
        out.left = start - labelLeft;
        out.fits = out.left + (modules + q) * out.module <= labelWidth + 1e-9;
        if (out.fits) break;
    }
    // When nothing fits, module and left still hold the last and narrowest try, so callers must
    // look at fits.
    return out;
}

} // namespace Reports
