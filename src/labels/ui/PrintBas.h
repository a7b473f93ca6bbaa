#pragma once
// The label printouts: a sheet of labels for a stock line, the two-across unit label
// and the designer opened for one unit.
#include "labels/LabelSheet.h"

#include <QString>

class QWidget;
namespace Reports {
class DrawnPage;
}

namespace PrintBas {

// One sheet of labels of a saved template for the stock line with that code, on the
// program's printer (the caller's printer dialog chose it). Everything is read and
// checked before the job begins; a failing step is tried again once, and a second
// failure is reported and the job dropped. A barcode too long to be read on its label
// is said ("Invalid Template") and nothing printed. batchMode is not used.
void PrintLargeSheetLabels(const QString &templateName, const QString &code, bool batchMode = true);

} // namespace PrintBas

namespace Labels {
// Draws laid-out label fields, each within its own label: "Barcode" as a Code 39 symbol
// 320 twips high with a 15-twip narrow bar, narrowed and moved right as far as its label
// needs to hold it with its quiet zones (Barcode.h FitSymbol); every other field in
// Arial 10 pt, cut at its label's right edge.
void DrawLabels(Reports::DrawnPage &page, const QList<PlacedText> &texts);
// The message for the first symbol that no module a scanner reads fits on its label;
// empty when every symbol fits. Throws AppError for data Code 39 cannot encode.
QString SymbolsThatDoNotFit(const QList<PlacedText> &texts);
} // namespace Labels

namespace OstrevanBas {

// The unit's label twice side by side on the label printer: asks for the printer
// (Cancel prints and shows nothing), then a Code 128 symbol and the texts on each label,
// each within its own label: the symbols with their quiet zones, each text in Arial at
// the largest size up to 10 pt that ends a millimetre short of the label's edge (at
// 7 pt a longer one is cut there).
// A failure after the dialog is reported and the job dropped.
void PrintDoubleLabel(const QString &barcode, const QString &manufacturer, const QString &model,
                      const QString &location, const QString &specification);

// Opens a fresh label designer for one unit, not modal, with the texts of the window's
// boxes manufacturerTxt, modelTxt, specTxt and txtStockCode (line edits, combo boxes or
// plain-text boxes). Throws AppError when a box is missing.
void OpenItemLabelDesigner(QWidget *window);

} // namespace OstrevanBas
