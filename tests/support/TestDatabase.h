#pragma once
// A fresh database file in a temporary data folder, with both connections set.
#include "support/ScriptedSeams.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString dataFolder() const { return m_dir.path(); }
    // A second workstation's connection on the same file.
    QSqlDatabase secondWorkstation();

    QTemporaryDir m_dir;
    ScopedSeams seams;
};
