#pragma once
// Linear barcode symbols through libzint, as bars in twips.
#include <QList>
#include <QRectF>
#include <QString>

namespace Reports {

enum class Symbology {
    Code39,   // extended Code 39 (full ASCII); the start and stop characters are added
    Code128,
};

struct BarcodeSymbol {
    QList<QRectF> bars;  // from the symbol's top-left corner
    double width = 0;    // the symbol's width, twips
    int modules = 0;     // narrow-bar widths across the symbol
};

// The blank a scanner needs on either side of a symbol, in modules.
inline constexpr int kQuietZoneModules = 10;
// The narrowest module a scanner reads: 5 thousandths of an inch.
inline constexpr double kNarrowestModule = 7.2;

// Where a symbol goes within a label on a printer that prints whole dots of `dot` twips,
// the page's left edge on a dot: its bars start `left` twips from the label's left edge
// (`labelLeft` on the page, `labelWidth` wide), `module` twips a module, its quiet zones
// inside the label. A bar between dots prints a dot too wide or too narrow, and the
// symbol no longer reads: the module is whole dots, the widest up to wantedModule that
// fits, never fewer than the fewest no narrower than kNarrowestModule; the symbol starts
// on a dot at wantedLeft, or further right where its left quiet zone needs it.
struct SymbolFit {
    bool fits = false;
    double module = 0;
    double left = 0;
};
SymbolFit FitSymbolOnDots(int modules, double labelLeft, double wantedLeft, double labelWidth, double dot,
                          double wantedModule = kNarrowestModule);

// The bars of a symbol with the given narrow bar (module) and height, in twips. With
// maxWidth above 0 the symbol is narrowed to fit. Throws AppError when the data cannot
// be encoded.
BarcodeSymbol MakeBarcode(Symbology symbology, const QString &data, double narrowBar, double height,
                          double maxWidth = 0);

} // namespace Reports
