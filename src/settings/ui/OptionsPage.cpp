/*
 * Gives the settings pages a common base and shared control builders. The constructor places a
 * panel from its entry in the page table. Clicks connected with onClick pass through guarded, so a
 * failure in a handler is reported under the window's module name and the given procedure name.
 * The helpers in OptionsUi create named controls and show messages; they keep no state.
 */
#include "settings/ui/OptionsPage.h"

#include "core/Handler.h"
#include "core/ui/Forms.h"
#include "settings/Layout.h"
#include "settings/ui/frmOptions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Module = QStringLiteral("frmOptions");
}

OptionsPage::OptionsPage(frmOptions *owner, int panel) : QFrame(owner), m_owner(owner)
{
    // Panels count from 0 and the page table from 1, so panel 3 is named "fraSettings(3)" and
    // takes its size from Page(4).
    setObjectName(QStringLiteral("fraSettings(%1)").arg(panel));
    // Every panel shares one place just below the toolbar.
    const Settings::PagePanel &p = Settings::Page(panel + 1);
    setGeometry(0, Settings::ToPixels(840), Settings::ToPixels(p.widthTwips), Settings::ToPixels(p.heightTwips));
}

QPushButton *OptionsPage::cancelButton(int index, QWidget *parent)
{
    QPushButton *b = OptionsUi::Button(QStringLiteral("cbtCancel(%1)").arg(index), QStringLiteral("Close"), parent);
    onClick(b, QStringLiteral("cbtCancel"), [this] { closeWindow(); });
    return b;
}

void OptionsPage::closeWindow() { Forms::Unload(m_owner); }

QPushButton *OptionsPage::settingPage(const QString &frame, QWidget *content, const QString &saveName, int cancelIndex)
{
    auto *g = new QGroupBox(frame, this);
    g->setGeometry(16, 16, Settings::ToPixels(5000), 60);
    auto *v = new QVBoxLayout(g);
    // The content moves into the box whatever parent it was made with. The returned Save button
    // has no handler until the caller connects one.
    content->setParent(g);
    v->addWidget(content);
    QPushButton *save = OptionsUi::Button(saveName, QStringLiteral("Save"), this);
    save->setGeometry(16, 90, 90, 26);
    cancelButton(cancelIndex, this)->setGeometry(116, 90, 90, 26);
    return save;
}

void OptionsPage::onClick(QAbstractButton *button, const QString &procedure, std::function<void()> handler)
{
    // Both values are copied into the lambda, because it runs after this call has returned.
    connect(button, &QAbstractButton::clicked, this, [this, procedure, handler] { guarded(procedure, handler); });
}

void OptionsPage::guarded(const QString &procedure, const std::function<void()> &body)
{
    Guarded(Module, procedure, body);
}

namespace OptionsUi {

QString S(const char *s) { return QString::fromLatin1(s); }

QLineEdit *Edit(const QString &name, QWidget *parent, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // 0 leaves Qt's own length limit in place.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QPushButton *Button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QListWidget *List(const QString &name, QWidget *parent)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(name);
    return l;
}

void KeepCase(QLineEdit *e, bool upper, bool caretToEnd)
{
    QObject::connect(e, &QLineEdit::textChanged, e, [e, upper, caretToEnd](const QString &t) {
        const QString cased = upper ? t.toUpper() : t.toLower();
        if (cased != t) {
            // setText moves the caret to the end, so the position is read first: "aB" with the
            // caret at 1 becomes "AB" with the caret still at 1. It also emits textChanged again,
            // but the nested call finds the case already right and changes no text.
            const int pos = e->cursorPosition();
            e->setText(cased);
            e->setCursorPosition(caretToEnd ? int(cased.size()) : pos);
        } else if (caretToEnd) {
            e->setCursorPosition(int(t.size()));
        }
    });
}

QString SelectedText(QListWidget *l)
{
    const auto items = l->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

void Invalid(const QString &text, const QString &title, Seams::Icon icon)
{
    Seams::MsgBox(text, icon, Seams::Buttons::OK, title);
}

void NothingSelected() { Invalid(QStringLiteral("Nothing is selected"), QStringLiteral("Invalid Option")); }

} // namespace OptionsUi
