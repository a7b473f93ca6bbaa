#pragma once
// The program's collection of loaded windows, in load order. Each window exists
// once and is reached by its name (its objectName). Position 0 is the main window.
#include <QList>
#include <QString>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;

namespace Forms {

void SetMdiArea(QMdiArea *area);
QMdiArea *MdiArea();

// Adds a window under its objectName; it leaves the collection when destroyed.
void Register(QWidget *form);
QList<QWidget *> Loaded();
QWidget *Find(const QString &name);

template <class T>
T *Find(const QString &name) { return qobject_cast<T *>(Find(name)); }

// Every window class loaded through Load, with a way to make one: each class is
// entered as the program starts, so checks can open every window of the program.
using Maker = QWidget *(*)();
struct WindowClass {
    const char *name;
    Maker make;
};
QList<WindowClass> Classes();
void EnterClass(const char *name, Maker make);

namespace detail {
template <class T>
struct ClassEntry {
    static inline const bool entered =
        (EnterClass(T::staticMetaObject.className(), []() -> QWidget * { return new T(); }), true);
};
} // namespace detail

// The loaded window of that name, or a new one (its constructor is its load step).
template <class T>
T *Load(const QString &name)
{
    (void)detail::ClassEntry<T>::entered;
    if (T *existing = Find<T>(name)) return existing;
    T *form = new T();
    form->setObjectName(name);
    Register(form);
    return form;
}

// Puts a window into the main window's client area as a child window (once), shows
// it at its own size and brings it to the front. frameFlags, when given, shape its frame.
// A window of fixed size, or whose frame has no maximise box, is never maximised.
QMdiSubWindow *ShowChild(QWidget *form, bool topLeft = true, Qt::WindowFlags frameFlags = {});
// Closes a window; false when it refused to close.
bool Unload(QWidget *form);
bool UnloadByName(const QString &name);

// Closes every window but the first. Stops when a window refuses to close and
// returns false, leaving it and the rest open.
bool UnloadAllForms();
// Closes the first loaded window whose name equals the argument exactly.
void UnloadFormByName(const QString &name);

} // namespace Forms
