#pragma once
// The one table of what the main window's buttons and commands open in other parts
// of the program: a word and the function that opens its window or runs its work.
// Each part of the program fills in its own words from one function of its ui/
// folder, Register<Subsystem>Openers(), which app/main.cpp calls once; nothing in
// the main window changes. An empty entry opens nothing and says so in the status line.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QMenu;

namespace Openers {

// The argument some openers take: the category's index for "Stock", the category
// for "Refresh Stock", the order number for the previews and repairs.
using Opener = std::function<void(const QVariant &arg)>;

// The opener of a word; an empty function when the word is unknown or not built yet.
Opener Find(const QString &word);
// Runs the opener of the word. When there is none, puts "<word> is not available yet."
// in the status line and returns false.
bool Open(const QString &word, const QVariant &arg = QVariant());
// Fills the opener of a word. Each subsystem registers its own openers from one
// function of its ui/ folder (Register<Subsystem>Openers), called once by app/.
void Register(const QString &word, Opener opener);
// Every word in the table, filled or not.
QStringList Words();
// Replaces the opener of a word and returns the previous one (tests record calls this way).
Opener Replace(const QString &word, Opener opener);

// Shows a popup menu at a point of the screen and returns once it has closed (the
// chosen item's handler has run by then). Tests replace it.
extern std::function<void(QMenu *menu, const QPoint &globalPos)> PopupMenu;

// Run by the toolbar's "Booking In" before its popup: what is booked in from there is
// not for the open sales order, so a window that asked for that forgets its request.
extern std::function<void()> BookingInFromToolbar;

} // namespace Openers
