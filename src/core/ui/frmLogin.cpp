#include "core/ui/frmLogin.h"

frmLogin::frmLogin(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Login"));
}
