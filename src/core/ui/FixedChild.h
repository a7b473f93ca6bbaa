#pragma once
// Shows a small fixed-border window (no minimise or maximise) as a child window of
// the main window.
class QWidget;
class QMdiSubWindow;

QMdiSubWindow *ShowFixedChild(QWidget *form, bool topLeft);
