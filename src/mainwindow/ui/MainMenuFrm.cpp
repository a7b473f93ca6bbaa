#include "mainwindow/ui/MainMenuFrm.h"

#include "core/ui/Forms.h"

#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>

namespace {
QPointer<MainMenuFrm> g_main;
}

MainMenuFrm::MainMenuFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainMenuFrm"));
    setWindowTitle(QStringLiteral("Ostrevan"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    g_main = this;
    Forms::SetMdiArea(m_mdi);
    Forms::Register(this);
}

MainMenuFrm *MainMenuFrm::instance() { return g_main; }

void MainMenuFrm::SetStatusText(const QString &text) { m_status->setText(text); }
QString MainMenuFrm::statusText() const { return m_status->text(); }

void MainMenuFrm::SetupMenus() {}
void MainMenuFrm::SetupToolbar() {}

void SetStatusText(const QString &text)
{
    if (g_main) g_main->SetStatusText(text);
}
