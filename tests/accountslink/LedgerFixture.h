#pragma once
// A database and a stand-in for the accounts package: a SQLite file with the two
// ledgers, reached as the ODBC data source "Acc Ledger" through the SQLite driver.
#include "accountslink/Ledger.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

class LedgerTest : public DatabaseTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Adds a row to a ledger: column -> value (ACCOUNT_REF, NAME, BALANCE ...).
    void addLedgerRow(const QString &table, const QVariantMap &values, const QString &file = QString());
    // Runs one statement on the ledger file behind "Acc Ledger".
    void execOnLedger(const QString &sql);
    void setDataSource(const QString &name);
    QVariantMap contact(const QString &idRef);
    int contactCount();
    QString readFile(const QString &path);

    static QString s_dir;          // the ODBC set-up and ledger files
    static QString ledgerFile();   // behind "Acc Ledger"
    static QString secondLedger(); // behind "Acc Ledger 2"
};
