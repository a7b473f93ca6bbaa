#pragma once
// The splash window: shown modally while the start-up loading runs, and later as
// the main window's About window.
#include "core/StartupLoading.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    QLabel *lblVersion = nullptr;
    QPushButton *cbtExit = nullptr; // "Continue"
    QTimer *Timer1 = nullptr;       // start-up timer, 100 ms, off when loaded

    // What the start-up tick runs; tests swap in their own steps.
    QList<OstrevanBas::LoadStep> loadingSteps;
    // Ticks that ended silently for a user the server refuses.

    // Shows the window modally and returns once it has been unloaded (the start-up
    // tick does that). Waits on the events itself rather than in a nested event loop,
    // which an earlier request to quit would cut short.
    void ShowModal();
    // The About form: the lower band with "Continue" enabled, no loading.
    void ShowAsAbout();

    static QString VersionText();

public Q_SLOTS:
    void Timer1_Timer();
    void cbtExit_Click();

private:
    int m_silentRepeats = 0;
    QString m_refusal; // the file and what was refused, for the last message
};
