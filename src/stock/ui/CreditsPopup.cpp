/*
 * Offers the two ways of taking a credited unit back, into stock or as faulty, and carries out the
 * one chosen. The popup's items both lead to the same runner, which performs the return under the
 * error guard, reports a refusal and passes the resulting return number to the caller's callback.
 * The menu lives only for one showing.
 */
#include "stock/ui/CreditsPopup.h"

#include "core/Handler.h"
#include "core/Seams.h"
#include "core/ui/Openers.h"

#include <QMenu>

namespace StockUi {

bool RunCreditReturn(const QString &barcode, qint64 returnNo, Stock::CreditReturn kind,
                     const std::function<void(qint64 returnNo)> &afterReturn)
{
    const QString procedure =
        kind == Stock::CreditReturn::AsFaulty ? QStringLiteral("mnuFaultyStock") : QStringLiteral("mnuReturnStock");
    bool ok = false;
    Guarded(QStringLiteral("MainMenuFrm"), procedure, [&] {
        const Stock::CreditReturnResult r = Stock::ReturnCreditedUnit(barcode, kind, returnNo);
        if (!r.outcome) {
            Report(r.outcome);
            return;
        }
        // Set before the callback, so an error raised while the caller refreshes does not make a
        // completed return look failed.
        ok = true;
        if (afterReturn) afterReturn(r.returnNo);
    });
    return ok;
}

QMenu *CreateCreditsPopup(QWidget *parent, const QString &barcode, qint64 returnNo,
                          const std::function<void(qint64 returnNo)> &afterReturn)
{
    auto *menu = new QMenu(QStringLiteral("mnuCreditsPop"), parent);
    menu->setObjectName(QStringLiteral("mnuCreditsPop"));
    QAction *toStock = menu->addAction(QStringLiteral("Return to Stock"));
    toStock->setObjectName(QStringLiteral("mnuReturnStock"));
    QAction *faulty = menu->addAction(QStringLiteral("Return as Faulty"));
    faulty->setObjectName(QStringLiteral("mnuReturnFaulty"));
    // Captured by value, because the arguments are references that may be gone by the time an item
    // is triggered.
    QObject::connect(toStock, &QAction::triggered, menu,
                     [barcode, returnNo, afterReturn] { RunCreditReturn(barcode, returnNo, Stock::CreditReturn::ToStock, afterReturn); });
    QObject::connect(faulty, &QAction::triggered, menu,
                     [barcode, returnNo, afterReturn] { RunCreditReturn(barcode, returnNo, Stock::CreditReturn::AsFaulty, afterReturn); });
    return menu;
}

void ShowCreditsPopup(QWidget *parent, const QPoint &globalPos, const QString &barcode, qint64 returnNo,
                      const std::function<void(qint64 returnNo)> &afterReturn)
{
    QMenu *menu = CreateCreditsPopup(parent, barcode, returnNo, afterReturn);
    Openers::PopupMenu(menu, globalPos);
    // The parent would otherwise keep every menu ever shown until it was destroyed itself.
    delete menu;
}

} // namespace StockUi
