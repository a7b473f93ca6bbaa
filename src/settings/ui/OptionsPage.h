#pragma once
// One page of the settings window: a panel below the window's toolbar, refreshed
// each time its button is chosen. The helpers build the pages' controls alike.
#include "core/Seams.h"

#include <QFrame>
#include <QString>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QListWidget;
class QPushButton;
class frmOptions;

class OptionsPage : public QFrame {
    Q_OBJECT
public:
    // `panel` 0..6 names the page "fraSettings(panel)".
    OptionsPage(frmOptions *owner, int panel);

    // The procedure name the page's initialisation reports its failures under;
    // empty for a page that has none.
    virtual QString initName() const { return {}; }
    // Refreshes the page from the database or the lookup lists.
    virtual void Init() {}
    // Puts the page's boxes back to their loaded state before it is filled again.
    virtual void Reset() {}
    // The width the page's texts need (pixels); 0 when its panel's width will do.
    virtual int neededWidth() const { return 0; }

protected:
    frmOptions *owner() const { return m_owner; }
    // A "Close" button of the cbtCancel array; every one closes the window.
    QPushButton *cancelButton(int index, QWidget *parent);
    void closeWindow();
    // The layout of a one-setting page: `content` in a box captioned `frame`, then
    // "Save" (returned) and "Close".
    QPushButton *settingPage(const QString &frame, QWidget *content, const QString &saveName, int cancelIndex);
    // Runs `handler` on a click, its failures reported under `procedure`.
    void onClick(QAbstractButton *button, const QString &procedure, std::function<void()> handler);
    // Runs `body` with its failures reported under `procedure`.
    void guarded(const QString &procedure, const std::function<void()> &body);

private:
    frmOptions *m_owner;
};

namespace OptionsUi {

QString S(const char *s);
QLineEdit *Edit(const QString &name, QWidget *parent, int maxLength = 0);
QPushButton *Button(const QString &name, const QString &caption, QWidget *parent);
QListWidget *List(const QString &name, QWidget *parent);
// Keeps a box's text in one letter case while it is typed, the caret where it was
// (or, for initials, after the last character).
void KeepCase(QLineEdit *e, bool upper, bool caretToEnd = false);
// The text of the selected row; empty when none is selected.
QString SelectedText(QListWidget *l);
void Invalid(const QString &text, const QString &title = QStringLiteral("Invalid Entry"),
             Seams::Icon icon = Seams::Icon::Exclamation);
void NothingSelected();

} // namespace OptionsUi
