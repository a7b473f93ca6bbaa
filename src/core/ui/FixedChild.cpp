#include "core/ui/FixedChild.h"

#include "core/ui/Forms.h"

#include <QMdiSubWindow>

QMdiSubWindow *ShowFixedChild(QWidget *form, bool topLeft)
{
    QMdiSubWindow *sub = Forms::ShowChild(form, topLeft);
    if (sub) {
        const Qt::WindowFlags fixed =
            Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (sub->windowFlags() != fixed) {
            sub->setWindowFlags(fixed);
            sub->show();
        }
    }
    return sub;
}
