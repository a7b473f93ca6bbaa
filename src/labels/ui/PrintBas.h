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
// failure is reported and the job dropped. batchMode is not used.
void PrintLargeSheetLabels(const QString &templateName, const QString &code, bool batchMode = true);

} // namespace PrintBas

namespace Labels {
// Draws laid-out label fields: "Barcode" as a Code 39 symbol 320 twips high with a
// 15-twip narrow bar, every other field in Arial 10 pt.
void DrawLabels(Reports::DrawnPage &page, const QList<PlacedText> &texts);
} // namespace Labels

namespace OstrevanBas {

// The unit's label twice side by side on the label printer: asks for the printer
// (Cancel prints and shows nothing), then a Code 128 symbol and the texts on each label.
// A failure after the dialog is reported and the job dropped.
void PrintDoubleLabel(const QString &barcode, const QString &manufacturer, const QString &model,
                      const QString &location, const QString &specification);

// Opens a fresh label designer for one unit, not modal, with the texts of the window's
// boxes manufacturerTxt, modelTxt, specTxt and txtStockCode (line edits, combo boxes or
// plain-text boxes). Throws AppError when a box is missing.
void OpenItemLabelDesigner(QWidget *window);

} // namespace OstrevanBas
