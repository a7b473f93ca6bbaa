#pragma once
// What of a window's texts does not show whole: buttons, labels and tabs whose text
// needs more room than they have, and toolbars that hide buttons behind their "»".
#include <QStringList>

class QWidget;

QStringList UnfitTexts(QWidget *window);
// Shows every page of a window in turn (its tabs and its own toolbar's page buttons)
// and gathers what does not fit on any of them.
QStringList UnfitTextsOnEveryPage(QWidget *window);
// Grid columns narrower than their header text (columns of no width are hidden ones),
// and grids that reach past their window.
QStringList UnfitGrids(QWidget *window);
// Single-line boxes whose text needs more room than they have, boxes of several lines
// that show fewer than two lines, and captions that a laid-out box or grid covers.
QStringList UnfitBoxes(QWidget *window);
// Read-only single-line boxes holding more than they show whose first character is out
// of sight (they show the value's end, where setting a text leaves the caret).
QStringList BoxesNotShowingTheirStart(QWidget *window);
