/*
 * Shows forms as child windows whose frames offer only a title and a close button, first fixing
 * the form's size where asked.
 */
#include "core/ui/FixedChild.h"

#include "core/ui/Forms.h"

#include <QMdiSubWindow>

QMdiSubWindow *ShowFixedChild(QWidget *form, bool topLeft)
{
    return Forms::ShowChild(form, topLeft,
                            Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QMdiSubWindow *ShowFixedSizeChild(QWidget *form, bool topLeft)
{
    if (form->minimumSize() != form->maximumSize()) {
        // WA_Resized marks a form given a size explicitly; otherwise its layout's hint is used.
        const QSize own = form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
        form->setFixedSize(own.expandedTo(form->minimumSizeHint()));
    }
    return ShowFixedChild(form, topLeft);
}
