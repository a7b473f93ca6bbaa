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

// The bars of a symbol with the given narrow bar (module) and height, in twips. With
// maxWidth above 0 the symbol is narrowed to fit. Throws AppError when the data cannot
// be encoded.
BarcodeSymbol MakeBarcode(Symbology symbology, const QString &data, double narrowBar, double height,
                          double maxWidth = 0);

} // namespace Reports
