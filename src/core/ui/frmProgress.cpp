/*
 * Shows a small window whose bar long jobs advance through the public progBar. Open() loads the
 * form, fixes the size of its MDI frame and moves it by Placement(), a rule the sign-in window
 * builds on too.
 */
#include "core/ui/frmProgress.h"
#include "core/Twips.h"

#include "core/ui/Forms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

frmProgress::frmProgress(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    auto *label = new QLabel(QStringLiteral("Consolidating Data - Please be patient:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(label);
    progBar = new QProgressBar(this);
    progBar->setObjectName(QStringLiteral("progBar"));
    progBar->setTextVisible(false);
    // A range of 0 to 0 would make Qt draw a busy indicator, so the bar starts with 0 to 1.
    progBar->setRange(0, 1);
    progBar->setValue(0);
    layout->addWidget(progBar);
    setFixedSize(OstrevanBas::px(4830), OstrevanBas::px(870));
}

// A 1024 x 768 screen and a 300 x 60 window give 512 - 150 = 362 and 384 - 60 = 324, so the
// window's bottom edge lies on the middle line.
QPoint frmProgress::Placement(const QSize &screen, const QSize &window)
{
    return {screen.width() / 2 - window.width() / 2, screen.height() / 2 - window.height()};
}

frmProgress *frmProgress::Open()
{
    frmProgress *form = Forms::Load<frmProgress>(QStringLiteral("frmProgress"));
    QMdiSubWindow *sub = Forms::ShowChild(form, false);
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : form;
    if (sub) {
        // A fixed tool frame without title-bar buttons.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::Tool);
        sub->setFixedSize(sub->sizeHint());
        // Changing the window flags hides a widget, so the frame has to be shown again.
        sub->show();
    }
    QSize screen(1024, 768);
    if (QScreen *s = QGuiApplication::primaryScreen()) screen = s->geometry().size();
    frame->move(Placement(screen, frame->size()));
    return form;
}
