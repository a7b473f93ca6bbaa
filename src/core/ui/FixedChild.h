#pragma once
// Shows a small fixed-border window (no minimise or maximise) as a child window of
// the main window.
class QWidget;
class QMdiSubWindow;

QMdiSubWindow *ShowFixedChild(QWidget *form, bool topLeft);
// The same for a window that also cannot be resized: it keeps the size it gave itself,
// made larger where its layout needs more.
QMdiSubWindow *ShowFixedSizeChild(QWidget *form, bool topLeft);
