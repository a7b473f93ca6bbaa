#pragma once
// The label printouts: a sheet of labels for a stock line, the two-across unit label
// and the designer opened for one unit. The three are declared in core/ui/WindowEntries.h,
// for other parts' windows, and defined in PrintBas.cpp.
#include "core/ui/WindowEntries.h"
#include "labels/LabelSheet.h"

#include <QString>

namespace Reports {
class DrawnPage;
}

namespace Labels {
// Draws laid-out label fields, each within its own label: "Barcode" as a Code 39 symbol
// 320 twips high with a narrow bar of 15 twips or less, on the page's printer's dots,
// narrowed and moved right as far as its label needs to hold it with its quiet zones
// (Barcode.h FitSymbolOnDots); every other field in Arial 10 pt, cut at its label's
// right edge.
void DrawLabels(Reports::DrawnPage &page, const QList<PlacedText> &texts);
// The message for the first symbol that no module a scanner reads, of whole dots of
// `dot` twips, fits on its label; empty when every symbol fits. Throws AppError for
// data Code 39 cannot encode.
QString SymbolsThatDoNotFit(const QList<PlacedText> &texts, double dot);
} // namespace Labels
