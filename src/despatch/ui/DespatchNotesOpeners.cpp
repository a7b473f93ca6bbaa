/*
 * Registers the two despatch notes under their opener names, so a caller needs only the name and
 * one QVariant argument, not the notes' own header.
 */
#include "despatch/ui/DespatchNotesOpeners.h"

#include "despatch/ui/DespatchNotes.h"
#include "core/ui/Openers.h"

namespace DespatchUi {

void RegisterDespatchNoteOpeners()
{
    Openers::Register(QStringLiteral("Despatch Printout"),
                      [](const QVariant &arg) { Printout(PrintoutRequest::FromMap(arg.toMap())); });
    Openers::Register(QStringLiteral("Sales Order Preview"),
                      [](const QVariant &orderNo) { PreviewSalesOrder(orderNo.toLongLong()); });
}

} // namespace DespatchUi
