#pragma once
// A database test with a main window, a signed-in administrator, and every child
// window closed afterwards.
#include "support/TestDatabase.h"

class QWidget;

class WindowTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QWidget *main = nullptr; // the main window
};
