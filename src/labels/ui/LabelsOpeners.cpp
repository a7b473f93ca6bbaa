#include "labels/ui/LabelsOpeners.h"

#include "labels/ui/Report2frm.h"
#include "labels/ui/frmLabelDesigner.h"
#include "core/ui/Openers.h"

namespace LabelsUi {

void RegisterLabelsOpeners()
{
    Openers::Register(QStringLiteral("Label Designer"), [](const QVariant &) { frmLabelDesigner::OpenOrdinary(); });
    Openers::Register(QStringLiteral("Reports"), [](const QVariant &) { QueryWindow::Open(); });
}

} // namespace LabelsUi
