#pragma once
// The characters a printed barcode symbol carries: those of ISO 8859-1, each made into
// the symbol as one byte. Code 128, the unit label's symbology, encodes every one of
// them (its shift reaches the upper half). A unit's barcode is taken only when its
// label could be printed, so the entry and the symbol's maker ask this one question.
#include <QChar>

namespace OstrevanBas {

inline bool SymbolCarries(QChar c) { return c.unicode() <= 0xFF; }

} // namespace OstrevanBas
