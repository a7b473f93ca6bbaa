#include "core/ui/Forms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>

#include <optional>

namespace Forms {

namespace {
QPointer<QMdiArea> g_area;
QList<QPointer<QWidget>> &list()
{
    static QList<QPointer<QWidget>> l;
    return l;
}
void prune()
{
    list().removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
}
QWidget *frameOf(QWidget *form)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) return sub;
    return form;
}

// Boxes filled from data keep the size the window gives them: a long value scrolls
// inside its box instead of widening the window.
void KeepBoxesAtTheirSize(QWidget *form)
{
    constexpr int BoxCharacters = 12;
    for (QComboBox *c : form->findChildren<QComboBox *>()) {
        if (c->sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow) continue;
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        if (c->minimumContentsLength() == 0) c->setMinimumContentsLength(BoxCharacters);
    }
}

// A read-only box that code fills with more than it can show shows the value's start,
// not its end (where setting the text leaves the caret), whenever it is not being used.
void ReadOnlyBoxesShowTheirStart(QWidget *form)
{
    static const char *const Watched = "ostrevanShowsStart";
    const auto toStart = [](QLineEdit *e) {
        if (e->isReadOnly() && !e->hasFocus()) e->setCursorPosition(0);
    };
    for (QLineEdit *e : form->findChildren<QLineEdit *>()) {
        toStart(e);
        if (e->property(Watched).toBool()) continue;
        e->setProperty(Watched, true);
        QObject::connect(e, &QLineEdit::textChanged, e, [e, toStart] { toStart(e); });
    }
}

// Tab moves on from a box of several lines as from any other box, so the next value
// lands in the next box and not as a tab inside this one.
void TabLeavesTextBoxes(QWidget *form)
{
    for (QPlainTextEdit *e : form->findChildren<QPlainTextEdit *>()) e->setTabChangesFocus(true);
    for (QTextEdit *e : form->findChildren<QTextEdit *>()) e->setTabChangesFocus(true);
}

// A child window never grows past the area it lives in.
void KeepInside(QMdiSubWindow *sub, QMdiArea *area)
{
    const QSize room = area->viewport()->size();
    if (room.isEmpty()) return;
    const QSize size = sub->size().boundedTo(room);
    if (size != sub->size()) sub->resize(size);
}

// A window that cannot be resized, by its own fixed size or by its frame (no maximise box).
bool HasOwnSize(QMdiSubWindow *sub, QWidget *form)
{
    return form->minimumSize() == form->maximumSize() || !(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The frame holds the form at the given size (a new child: the size its window gave
// itself, else its layout's size; a child shown before: the size it has), never below
// what its layout needs.
void FitFrame(QMdiSubWindow *sub, QWidget *form, QSize inner)
{
    if (sub->isMaximized() || sub->isMinimized()) return;
    inner = inner.expandedTo(form->minimumSizeHint()).expandedTo(form->minimumSize()).boundedTo(form->maximumSize());
    const QMargins m = sub->contentsMargins();
    sub->resize(inner + QSize(m.left() + m.right(), m.top() + m.bottom()));
    if (sub->mdiArea()) KeepInside(sub, sub->mdiArea());
}
} // namespace

static QList<WindowClass> &classes()
{
    static QList<WindowClass> c;
    return c;
}

void EnterClass(const char *name, Maker make)
{
    for (const WindowClass &c : classes())
        if (qstrcmp(c.name, name) == 0) return;
    classes().append({name, make});
}

QList<WindowClass> Classes() { return classes(); }

namespace {
bool AnotherMaximised(QMdiArea *area, QMdiSubWindow *sub)
{
    for (QMdiSubWindow *other : area->subWindowList())
        if (other != sub && other->isVisible() && other->isMaximized()) return true;
    return false;
}

// A window of its own size shown at that size (the given one, else the size it has once
// restored): in the middle of the area where the others are maximised.
void ShowAtOwnSize(QMdiSubWindow *sub, QWidget *form, std::optional<QSize> own = std::nullopt)
{
    if (sub->isMaximized()) sub->showNormal();
    FitFrame(sub, form, own.value_or(form->size()));
    QMdiArea *area = sub->mdiArea();
    if (!area || !AnotherMaximised(area, sub)) return;
    const QSize room = area->viewport()->size();
    sub->move(qMax(0, (room.width() - sub->width()) / 2), qMax(0, (room.height() - sub->height()) / 2));
}

// The area follows the program's rule for which child is maximised: a child that
// comes to the front is maximised when another shown child is, unless it has its own
// size, which it keeps however it became active. The area's own rule would maximise
// every child that comes to the front, fixed ones too, and restore the others.
void FollowMaximised(QMdiSubWindow *sub)
{
    if (!sub || !sub->widget() || !sub->mdiArea()) return;
    if (HasOwnSize(sub, sub->widget())) return;
    if (!sub->isMaximized() && !sub->isMinimized() && AnotherMaximised(sub->mdiArea(), sub)) sub->showMaximized();
}
} // namespace

void SetMdiArea(QMdiArea *area)
{
    g_area = area;
    if (!area) return;
    // The child in front before comes back when one closes, not the next in load order.
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    QObject::connect(area, &QMdiArea::subWindowActivated, area, &FollowMaximised);
}
QMdiArea *MdiArea() { return g_area; }

void Register(QWidget *form)
{
    prune();
    for (const auto &p : list())
        if (p == form) return;
    list().append(form);
    QObject::connect(form, &QObject::destroyed, [] { prune(); });
}

QList<QWidget *> Loaded()
{
    prune();
    QList<QWidget *> out;
    for (const auto &p : list()) out.append(p.data());
    return out;
}

QWidget *Find(const QString &name)
{
    prune();
    for (const auto &p : list())
        if (p->objectName() == name) return p.data();
    return nullptr;
}

QMdiSubWindow *ShowChild(QWidget *form, bool topLeft, Qt::WindowFlags frameFlags)
{
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    QSize own = form->size();
    if (!sub && g_area) {
        if (!form->testAttribute(Qt::WA_Resized)) own = form->sizeHint();
        sub = g_area->addSubWindow(form, frameFlags);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(form->windowTitle());
        QObject::connect(form, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        if (topLeft) sub->move(0, 0);
        // However it gets there (the area, the frame's menu, a double-click), a window of
        // its own size is never maximised.
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                         [sub](Qt::WindowStates, Qt::WindowStates now) {
                             if ((now & Qt::WindowMaximized) && sub->widget() && HasOwnSize(sub, sub->widget()))
                                 ShowAtOwnSize(sub, sub->widget());
                         });
    } else if (sub && frameFlags && sub->windowFlags() != frameFlags) {
        sub->setWindowFlags(frameFlags);
    }
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : form;
    KeepBoxesAtTheirSize(form);
    ReadOnlyBoxesShowTheirStart(form);
    TabLeavesTextBoxes(form);
    // A hidden form counts for nothing in its frame's size.
    form->show();
    if (!sub || !g_area) {
        frame->show();
        frame->raise();
        return sub;
    }
    FitFrame(sub, form, own);
    frame->show();
    frame->raise();
    g_area->setActiveSubWindow(sub);
    // A window of its own size is never stretched over the area: where the others are
    // maximised it opens at its size in the middle.
    if (HasOwnSize(sub, form)) ShowAtOwnSize(sub, form, own);
    return sub;
}

bool Unload(QWidget *form)
{
    if (!form) return true;
    QWidget *frame = frameOf(form);
    if (!frame->close()) return false;
    list().removeIf([form](const QPointer<QWidget> &p) { return p == form; });
    frame->deleteLater();
    return true;
}

bool UnloadByName(const QString &name) { return Unload(Find(name)); }

bool UnloadAllForms()
{
    for (;;) {
        const QList<QWidget *> forms = Loaded();
        if (forms.size() <= 1) return true;
        if (!Unload(forms.at(1))) return false;
    }
}

void UnloadFormByName(const QString &name)
{
    if (QWidget *w = Find(name)) Unload(w);
}

} // namespace Forms
