#pragma once
// mnuCreditsPop: "Return to Stock" and "Return as Faulty" over a credit's unit.
#include "core/ui/WindowEntries.h"
#include "stock/CreditReturns.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace StockUi {

// Runs one of the two commands for the barcode and shows what went wrong (after the
// rollback). On success afterReturn receives the unit's return number, for the
// credit's grid to list that return's units in stock. Returns the outcome.
bool RunCreditReturn(const QString &barcode, Stock::CreditReturn kind,
                     const std::function<void(qint64 returnNo)> &afterReturn = {});

// The popup with its two items acting on the barcode; the caller shows it
// (Openers::PopupMenu) and deletes it.
QMenu *CreateCreditsPopup(QWidget *parent, const QString &barcode,
                          const std::function<void(qint64 returnNo)> &afterReturn);

// ShowCreditsPopup, for the credit note window, is declared in core/ui/WindowEntries.h.

} // namespace StockUi
