#pragma once
#include <QWidget>

// The sign-in window.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
};
