/*
 * Creates named widgets for the purchasing windows and capitalises a line edit's text in place.
 */
#include "purchasing/ui/PurchasingUi.h"

#include "core/ui/GridHelpers.h"
#include "core/ui/StockUiHelpers.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace PurchasingUi {

void UpperCaseKeepingCaret(QLineEdit *e)
{
    const QString upper = e->text().toUpper();
    // Leaving early keeps the selection and the undo history, which setText would clear.
    if (upper == e->text()) return;
    const int caret = e->cursorPosition();
    // Without the block, setText would emit textChanged and could call this function again from
    // its own signal.
    const QSignalBlocker block(e);
    e->setText(upper);
    OstrevanBas::SetSelStart(e, caret);
}

QLineEdit *TextBox(QWidget *parent, const char *name, bool locked)
{
    auto *e = StockUi::Named<QLineEdit>(parent, name);
    e->setReadOnly(locked);
    return e;
}

QPushButton *AddButton(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption)
{
    auto *b = StockUi::Named<QPushButton>(parent, name);
    b->setText(caption);
    row->addWidget(b);
    return b;
}

} // namespace PurchasingUi
