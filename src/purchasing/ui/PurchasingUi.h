#pragma once
// Small helpers the purchasing windows share.
#include <QString>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace PurchasingUi {

// Puts a box's text in capitals as it is typed, the caret staying where it was.
void UpperCaseKeepingCaret(QLineEdit *e);
// A text box under its window-wide name, locked against typing when asked.
QLineEdit *TextBox(QWidget *parent, const char *name, bool locked);
// A button under its window-wide name and caption, added at the end of a row.
QPushButton *AddButton(QWidget *parent, QBoxLayout *row, const char *name, const QString &caption);

} // namespace PurchasingUi
