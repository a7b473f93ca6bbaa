#pragma once
// Despatch tests: the sales fixture (tax codes, BAY01, "ann" with the Sales right)
// with the despatch openers registered and helpers for despatch rows and units.
#include "despatch/DespatchRecords.h"
#include "despatch/ui/DespatchOpeners.h"
#include "sales/SalesFixture.h"

class DespatchTest : public SalesTest {
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        DespatchUi::RegisterDespatchOpeners();
        OstrevanBas::UserRights = OstrevanBas::Right::All;
    }

    static void signIn(const QString &user, bool admin)
    {
        OstrevanBas::CurrentUser = user;
        OstrevanBas::IsAdmin = admin;
    }

    // A despatch row; extra columns override the defaults (a pending sale despatch).
    static qint64 addDespatch(qint64 order, const QVariantMap &extra = {})
    {
        QVariantMap cols{{QStringLiteral("Sales_Order_No"), order},   {QStringLiteral("Customer_No"), QStringLiteral("BAY01")},
                         {QStringLiteral("Status"), QStringLiteral("Pending")}, {QStringLiteral("Sales_Person"), QStringLiteral("ann")},
                         {QStringLiteral("Time"), QStringLiteral("09:30")}};
        for (auto it = extra.begin(); it != extra.end(); ++it) cols.insert(it.key(), it.value());
        Db::Exec(Db::InsertStatement(QStringLiteral("despatch"), cols.keys()), cols.values());
        return Db::LastInsertId();
    }

    // A unit of the order on the despatch.
    static void addDespatchUnit(qint64 batch, const QString &barcode, qint64 order, qint64 despatch,
                                const QVariantMap &extra = {})
    {
        QVariantMap cols{{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Despatch_No"), despatch},
                         {QStringLiteral("Allocated"), QStringLiteral("TRUE")}, {QStringLiteral("Direct"), QStringLiteral("FALSE")},
                         {QStringLiteral("Despatch_Status"), QStringLiteral("FALSE")}};
        for (auto it = extra.begin(); it != extra.end(); ++it) cols.insert(it.key(), it.value());
        StockRows::AddUnit(QStringLiteral("stock_items"), batch, barcode, QStringLiteral("S-") + barcode, cols);
    }

    static QVariant despatchValue(qint64 no, const QString &column, QSqlDatabase db = Db::ControlCN())
    {
        return Db::Scalar(QStringLiteral("SELECT %1 FROM despatch WHERE Despatch_No = ?").arg(column), {no}, db);
    }
};
