/*
 * Gives the stock tests a signed-in user with full rights, one-call ways to write a stock line and
 * its units, and short readers for what the tested code leaves behind. A test usually calls
 * addLine first, passes the returned id to addUnit as the batch, runs the procedure under test and
 * then reads back with unit, count or counts. Rows go straight into the tables, so addUnit leaves
 * the line's stored quantities as they were.
 */
#pragma once
// A small stock database: lines and units written directly, and readers for the checks.
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

#include <QVariantMap>

class StockTest : public DatabaseTest {
protected:
    // Runs before each test, so a test that lowers the rights need not put them back for the next
    // one.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        OstrevanBas::CurrentUser = QStringLiteral("stores1");
        OstrevanBas::IsAdmin = true;
        OstrevanBas::CanBookIn = true;
    }

    // A serialised line whose Batch_Code equals its id.
    qint64 addLine(const QString &category = QStringLiteral("LAPTOP"), const QString &multi = QStringLiteral("FALSE"),
                   const QString &model = QStringLiteral("QX9"), const QVariant &po = 5)
    {
        // The three quantities start at 0 and stay there until the tested code, or the test
        // itself, changes them.
        Db::Exec(QStringLiteral("INSERT INTO stock_batch (Status, Category, Manufacturer, Model_Name, "
                                "Model_Specification, PO_No, Multi_Item, Quantity_available, Allocated, Faulty) "
                                "VALUES ('Complete', ?, 'ACME', ?, 'SPEC', ?, ?, 0, 0, 0)"),
                 {category, model, po, multi});
        // The id exists only after the insert, so Batch_Code is filled by a second statement.
        const qint64 id = Db::LastInsertId();
        Db::Exec(QStringLiteral("UPDATE stock_batch SET Batch_Code = id WHERE id = ?"), {id});
        return id;
    }

    // A unit with every required move column filled; `extra` overrides or adds columns.
    qint64 addUnit(const QString &table, const QString &barcode, qint64 batch, const QVariantMap &extra = {},
                   QSqlDatabase db = Db::ControlCN())
    {
        QVariantMap row = {
            {QStringLiteral("Barcode_No"), barcode},       {QStringLiteral("Serial_No"), QStringLiteral("S-") + barcode},
            {QStringLiteral("Batch_Code"), batch},         {QStringLiteral("Category"), QStringLiteral("LAPTOP")},
            {QStringLiteral("Manufacturer"), QStringLiteral("ACME")}, {QStringLiteral("Model_Name"), QStringLiteral("QX9")},
            {QStringLiteral("Specification"), QStringLiteral("SPEC")}, {QStringLiteral("Status"), QStringLiteral("In Stock")},
            {QStringLiteral("Location"), QStringLiteral("SHELF")}, {QStringLiteral("Engineer"), QStringLiteral("eng")},
            {QStringLiteral("Cosmetic_Damage"), QStringLiteral("FALSE")}, {QStringLiteral("Fault_Report"), QStringLiteral("ok")},
            {QStringLiteral("PO_No"), 5},                  {QStringLiteral("Supplier_No"), QStringLiteral("SUPP01")},
            {QStringLiteral("Sales_Price"), QStringLiteral("10")}, {QStringLiteral("Unit_Price"), QStringLiteral("4")},
            {QStringLiteral("Grade"), QStringLiteral("A")}, {QStringLiteral("Condition"), QStringLiteral("NEW")},
            {QStringLiteral("Allocated"), QStringLiteral("FALSE")}, {QStringLiteral("Quantity"), 1},
            {QStringLiteral("Multi_Item"), QStringLiteral("FALSE")},
            {QStringLiteral("Entry_Date"), QStringLiteral("2026-01-02T03:04:05")},
        };
        // A null QVariant in `extra` replaces the default instead of dropping the key, which is
        // how tests blank a required column.
        for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
        TestRows::Insert(table, row, db);
        // Asks the connection that did the insert, since SQLite keeps the last row id per
        // connection.
        return Db::LastInsertId(db);
    }

    // An absent barcode gives an empty map, whose values also pass isNull(); pair such a check
    // with one that proves the row is there.
    QVariantMap unit(const QString &table, const QString &barcode)
    {
        return Db::FirstRow(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Barcode_No = ?"), {barcode})
            .value_or(QVariantMap());
    }
    int count(const QString &table, const QString &barcode)
    {
        return Db::Scalar(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE Barcode_No = ?"),
                          {barcode})
            .toInt();
    }
    // The text reads available/allocated/faulty, so 1/0/0 is one unit free for sale.
    QString counts(qint64 batch) { return StockRows::Counts(batch); }
};
