/*
 * Runs the start-up loading from a timer tick while a splash window is up, and reuses the same
 * window as an About box. ShowModal() waits until the window is gone, which Timer1_Timer() brings
 * about by unloading it on success, on failure or after too many silent repeats. ShowAsAbout()
 * stops the timer instead, and makes the window taller so that the Continue button comes into
 * view.
 */
#include "core/ui/frmSplash.h"

#include "core/CompanyDetails.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Startup.h"

#include <QGuiApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
using OstrevanBas::px;
constexpr int SplashWidth = px(5325);
constexpr int StartupHeight = px(5445);
constexpr int AboutHeight = px(6900);

QFont tahoma(qreal points)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}
} // namespace

frmSplash::frmSplash(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Ostrevan"));
    // Only the width is fixed for good; the height depends on whether the window serves as splash
    // or About.
    setFixedWidth(SplashWidth);

    auto *upper = new QWidget(this);
    upper->setObjectName(QStringLiteral("picUpper"));
    upper->setGeometry(0, 0, SplashWidth, px(5205));

    auto *product = new QLabel(QStringLiteral("Ostrevan"), upper);
    product->setObjectName(QStringLiteral("imgProduct"));
    product->setAlignment(Qt::AlignCenter);
    product->setFont(tahoma(28));
    product->setGeometry(0, px(900), SplashWidth, px(1500));

    lblVersion = new QLabel(upper);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(tahoma(14.25));
    lblVersion->setStyleSheet(QStringLiteral("color: grey"));
    lblVersion->setAlignment(Qt::AlignCenter);
    lblVersion->setGeometry(0, px(2600), SplashWidth, px(450));

    auto *second = new QLabel(QStringLiteral("Stock, sales and despatch"), upper);
    second->setObjectName(QStringLiteral("imgSecond"));
    second->setAlignment(Qt::AlignCenter);
    second->setGeometry(0, px(3300), SplashWidth, px(700));

    auto *notice = new QLabel(QStringLiteral("Loading - please wait"), upper);
    notice->setObjectName(QStringLiteral("lblNotice"));
    notice->setFont(tahoma(8.25));
    notice->setStyleSheet(QStringLiteral("color: grey"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setGeometry(0, px(4600), SplashWidth, px(300));

    auto *lower = new QWidget(this);
    lower->setObjectName(QStringLiteral("picLower"));
    lower->setAutoFillBackground(true);
    lower->setStyleSheet(QStringLiteral("background: white"));
    lower->setGeometry(0, px(5160), SplashWidth, px(1575));

    // The button's top lies at 5160 + 500 = 5660 in px() units, below the start-up height of 5445
    // and within the About height of 6900. It is therefore out of sight during loading, and
    // disabled as well until ShowAsAbout().
    cbtExit = new QPushButton(QStringLiteral("Continue"), lower);
    cbtExit->setObjectName(QStringLiteral("cbtExit"));
    cbtExit->setEnabled(false);
    cbtExit->setGeometry((SplashWidth - 100) / 2, px(500), 100, 28);
    connect(cbtExit, &QPushButton::clicked, this, &frmSplash::cbtExit_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

    loadingSteps = OstrevanBas::StartupLoadingSteps();

    // Load: the version, and the height that hides the lower band.
    lblVersion->setText(VersionText());
    setFixedHeight(StartupHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(SplashWidth / 2, StartupHeight / 2));
}

// Each arg() fills the lowest placeholder left, so the order of the calls matters: 2, 4 and 1 give
// "Version 2.4.1".
QString frmSplash::VersionText()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(OSTREVAN_VERSION_MAJOR)
        .arg(OSTREVAN_VERSION_MINOR)
        .arg(OSTREVAN_VERSION_PATCH);
}

void frmSplash::Timer1_Timer()
{
    using OstrevanBas::LoadOutcome;
    const LoadOutcome outcome = OstrevanBas::RunStartupLoading(loadingSteps, &m_refusal);
    // With a bound of 3, the first two such ticks return with the timer running and the third
    // falls through to end the program.
    if (outcome == LoadOutcome::RepeatSilently) {
        // The timer stays on, so the whole loading runs again at the next tick, up to a bound.
        if (++m_silentRepeats < OstrevanBas::MaxSilentLoadingRepeats) return;
        // Stopped before the refusal is reported, so that no further tick starts the loading again
        // meanwhile.
        Timer1->stop();
        OstrevanBas::ShowInvalidNetworkUser(m_refusal);
        // Should this call return, the unload after it still lets ShowModal() finish.
        OstrevanBas::EndProgramNow(1);
        Forms::Unload(this);
        return;
    }
    Timer1->stop();
    if (outcome == LoadOutcome::EndProgram) {
        OstrevanBas::EndProgramNow(1);
        Forms::Unload(this);
        return;
    }
    // The splash goes before the logo step runs. From here on no member is used, since the form
    // may no longer exist.
    Forms::Unload(this);
    if (OstrevanBas::RunLoadingStep({QStringLiteral("SetLogo"), [] { OstrevanBas::SetLogo(); }}) ==
        LoadOutcome::EndProgram)
        OstrevanBas::EndProgramNow(1);
}

void frmSplash::ShowModal()
{
    // The pointer turns null if the form is destroyed while events are processed, so the loop
    // tests it before asking for visibility. Waiting for more events keeps the loop from spinning.
    QPointer<frmSplash> guard(this);
    // Modality has to be set before show(), as it does not take effect on a visible window.
    setWindowModality(Qt::ApplicationModal);
    show();
    while (guard && guard->isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void frmSplash::cbtExit_Click() { Forms::Unload(this); }

void frmSplash::ShowAsAbout()
{
    setCursor(Qt::WaitCursor);
    show();
    // The lock and the wait cursor are undone at the end, so a return added in between would leave
    // both in place.
    OstrevanBas::LockWindow(this);
    Timer1->stop();
    setFixedHeight(AboutHeight);
    cbtExit->setEnabled(true);
    OstrevanBas::UnlockWindow();
    unsetCursor();
}
