/*
 * Looks controls up by object name and drives them with simulated keys and mouse clicks, so the
 * window's own handlers run as they do for a user.
 */
#pragma once
// Finding and driving the settings window's controls in tests.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

template <class T>
T *Child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

inline void Type(QWidget *w, const QString &name, const QString &text)
{
    auto *e = Child<QLineEdit>(w, name);
    e->clear();
    QTest::keyClicks(e, text);
}

inline void Click(QWidget *w, const QString &name) { QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton); }
