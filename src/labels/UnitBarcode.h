#pragma once
// The barcodes a unit may be given by scan or by hand: where the unit's two-across
// label is printed, it must carry each.
#include <QString>

#include <functional>
#include <optional>

namespace Labels {

// Whether the two-across unit label carries a barcode readably. Measured on the
// code's symbol, which only the window side can make (OstrevanBas::DoubleLabelCarries).
using LabelCarries = std::function<bool(const QString &barcode)>;

// Why a scanned or typed barcode cannot be given to a unit: it holds a control
// character or one Code 128 has no symbol for, or the two-across label will be printed
// (the label-printer setting is on) and does not carry its symbol. Nothing when it can,
// and nothing for an empty barcode (one is generated instead).
std::optional<QString> BarcodeRefusal(const QString &barcode, const LabelCarries &labelCarries);

} // namespace Labels
