#include "core/ui/FixedChild.h"

#include "core/ui/Forms.h"

#include <QMdiSubWindow>

QMdiSubWindow *ShowFixedChild(QWidget *form, bool topLeft)
{
    return Forms::ShowChild(form, topLeft,
                            Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}
