#pragma once
// Two workstations on one sales order: the window open at this one, an order of ann's
// filled into it, and the other workstation's save of what it was filled with.
#include "despatch/DespatchFixture.h"

#include "sales/ui/SalesOrderFrm.h"
#include "core/ui/Openers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

inline QString changedMessage(const QString &record)
{
    return record + QStringLiteral(" was changed on another workstation since you opened it. Nothing has been "
                                   "saved: open it again to see the other change, then make yours.");
}

inline QString orderRecord(qint64 order) { return QStringLiteral("Sales Order %1").arg(order); }

class TwoWorkstations : public DespatchTest {
public:
    void SetUp() override
    {
        DespatchTest::SetUp();
        line = StockRows::AddLine(QStringLiteral("QX9"), 0);
        // Every box shows what the save stores, so that no default is written.
        seams->onMessage = [this](const ShownMessage &) { boxesInTransaction += Db::EngineInTransaction(Db::ControlCN()); };
    }

    // A pending order of ann's with one line at 100, carriage 15, open in the window.
    qint64 openNewOrder(const QString &direct = QStringLiteral("FALSE"))
    {
        const qint64 order = addOrder(QStringLiteral("ann"), QStringLiteral("Pending"),
                                      {{QStringLiteral("Payment_Type"), QStringLiteral("Cash")},
                                       {QStringLiteral("Carriage_Net"), QStringLiteral("15")},
                                       {QStringLiteral("Notes"), QStringLiteral("N0")},
                                       {QStringLiteral("Ref_No"), QStringLiteral("R0")},
                                       {QStringLiteral("Delivery_Address"), QStringLiteral("A0")},
                                       {QStringLiteral("Currency"), QStringLiteral("GBP")}});
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("U%1").arg(order), QStringLiteral("S%1").arg(order),
                           {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
                            {QStringLiteral("Sales_Price"), QStringLiteral("100")}, {QStringLiteral("Direct"), direct},
                            {QStringLiteral("Supplier_No"), QStringLiteral("SUP1")},
                            {QStringLiteral("Specification"), QStringLiteral("8GB")}});
        fill(order);
        return order;
    }
    void fill(qint64 order)
    {
        if (!w) {
            EXPECT_TRUE(Openers::Open(QStringLiteral("Sales")));
            w = SalesOrderFrm::Instance();
        }
        w->currentSONum = order;
        w->CallSOView();
        filled = {*Sales::OrderRow(order), w->Edits()};
    }
    // The other workstation's Save of the order, opened when this window was.
    Outcome saveElsewhere(qint64 order, const std::function<void(Sales::OrderEdits &)> &change)
    {
        Sales::OrderEdits now = filled.edits;
        change(now);
        return Sales::SaveOrder(order, filled, now, secondWorkstation());
    }
    static QVariantMap row(qint64 order) { return *Sales::OrderRow(order); }
    QLineEdit *box(const char *name) { return Control<QLineEdit>(w, QString::fromLatin1(name)); }
    QPlainTextEdit *textBox(const char *name) { return Control<QPlainTextEdit>(w, QString::fromLatin1(name)); }
    void choosePayment(const QString &type)
    {
        w->cboPaymentType->setCurrentIndex(w->cboPaymentType->findText(type));
        w->cboPaymentType_Click();
    }
    // The box of a refusal: once, after the rollback.
    void expectRefusal(const QString &record)
    {
        ASSERT_EQ(seams->messages.size(), 1);
        EXPECT_EQ(seams->messages.last().text, changedMessage(record));
        EXPECT_EQ(seams->messages.last().title, QStringLiteral("Changed on Another Workstation"));
        EXPECT_EQ(boxesInTransaction, 0);
    }

    qint64 line = 0;
    SalesOrderFrm *w = nullptr;
    Sales::LoadedOrder filled;
    int boxesInTransaction = 0;
};
