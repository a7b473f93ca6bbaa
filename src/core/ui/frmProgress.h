#pragma once
// The shared progress window of long jobs. A job opens it with Open(), sets
// progBar's maximum to its number of steps (at least 1) and its value to the step
// in hand (from 0) as it goes, and unloads it when done.
#include <QWidget>

class QProgressBar;

class frmProgress : public QWidget {
    Q_OBJECT
public:
    explicit frmProgress(QWidget *parent = nullptr);

    QProgressBar *progBar = nullptr;

    // Loads the window (one at a time), shows it inside the main window and places it.
    static frmProgress *Open();
    // Left edge at half the screen's width less half the window's width; top edge at
    // half the screen's height less the whole window height (inside the client area).
    static QPoint Placement(const QSize &screen, const QSize &window);
};
