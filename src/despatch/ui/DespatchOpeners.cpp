/*
 * Connects two entry points to the despatch code: the "Despatch" opener, which opens DespatchFrm
 * under Guarded, and the Sales::HandOverToDespatch hook, which passes an order to
 * Despatch::HandOverOrder and returns its result.
 */
#include "despatch/ui/DespatchOpeners.h"

#include "core/Handler.h"
#include "core/ui/Openers.h"
#include "despatch/HandOver.h"
#include "despatch/ui/DespatchFrm.h"

namespace DespatchUi {

void RegisterDespatchOpeners()
{
    Openers::Register(QStringLiteral("Despatch"), [](const QVariant &) {
        Guarded(DespatchFrm::FormName, DespatchFrm::FormName, [] { DespatchFrm::Open(); });
    });
    Sales::HandOverToDespatch = [](qint64 orderNo, const Sales::LoadedOrder &loaded, const Sales::OrderEdits &now) {
        return Despatch::HandOverOrder(orderNo, loaded, now);
    };
}

} // namespace DespatchUi
