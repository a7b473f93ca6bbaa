#pragma once
// mnuCreditsPop: "Return to Stock" and "Return as Faulty" over a credit's unit.
#include "core/ui/WindowEntries.h"
#include "stock/CreditReturns.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace StockUi {

// Runs one of the two commands for the barcode of a credit raised from return returnNo
// and shows what went wrong (after the rollback). On success afterReturn receives the
// return number, for the credit's grid to list that return's units in stock. Returns
// the outcome.
bool RunCreditReturn(const QString &barcode, qint64 returnNo, Stock::CreditReturn kind,
                     const std::function<void(qint64 returnNo)> &afterReturn = {});

// The popup with its two items acting on the barcode; the caller shows it
// (Openers::PopupMenu) and deletes it.
QMenu *CreateCreditsPopup(QWidget *parent, const QString &barcode, qint64 returnNo,
                          const std::function<void(qint64 returnNo)> &afterReturn);

// ShowCreditsPopup, for the credit note window, is declared in core/ui/WindowEntries.h.

} // namespace StockUi
