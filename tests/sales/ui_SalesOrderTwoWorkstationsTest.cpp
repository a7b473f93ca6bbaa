// Two workstations on one sales order: what the window saves is only what its user
// changed, and only over what it was filled with; anything else is refused whole and
// said once the transaction is over.
#include "sales/TwoWorkstationsFixture.h"

#include "despatch/Completion.h"
#include "despatch/HandOver.h"
#include "sales/Allocation.h"
#include "invoicing/Invoicing.h"
#include "sales/ui/SalesOrderFrm.h"
#include "core/ui/Openers.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <iostream>
#include <memory>
#include <random>

namespace {

struct SaveCase {
    const char *name;
    const char *elsewhere; // run on the other workstation after the fill; ? is the order
    std::function<void(TwoWorkstations &)> here;
    bool refused;
    std::vector<std::pair<const char *, const char *>> stored; // after the save, when not refused
};

} // namespace

// Save: another workstation's column stays when this user changed another; a change
// over one of its changes writes nothing (every column of the row as it was) and says so.
TEST_F(TwoWorkstations, SaveKeepsTheOtherChangeOrRefusesWhole)
{
    auto carriage = [](const char *text) { return [text](TwoWorkstations &t) { t.box("txtCarriageNet")->setText(QString::fromLatin1(text)); }; };
    auto notes = [](TwoWorkstations &t) { t.textBox("txtNotes")->setPlainText(QStringLiteral("Leave at the gate")); };
    auto reference = [](TwoWorkstations &t) { t.box("txtSalesOrderNo2")->setText(QStringLiteral("PO-1")); };
    auto address = [](TwoWorkstations &t) { t.textBox("txtAddress2")->setPlainText(QStringLiteral("Dock 4")); };
    const std::vector<SaveCase> cases{
        {"notes elsewhere, carriage here", "UPDATE sales_order SET Notes = 'Ring first' WHERE Sales_Order_No = ?",
         carriage("20.00"), false, {{"Notes", "Ring first"}, {"Carriage_Net", "20"}, {"Gross", "141"}}},
        {"carriage elsewhere, notes here", "UPDATE sales_order SET Carriage_Net = '20' WHERE Sales_Order_No = ?", notes,
         false, {{"Notes", "Leave at the gate"}, {"Carriage_Net", "20"}, {"Gross", "141"}}},
        {"tax code elsewhere, reference here", "UPDATE sales_order SET Tax_Code = 'T0' WHERE Sales_Order_No = ?",
         reference, false, {{"Tax_Code", "T0"}, {"Ref_No", "PO-1"}, {"Gross", "117.63"}}},
        {"reference elsewhere, address here", "UPDATE sales_order SET Ref_No = 'PO-9' WHERE Sales_Order_No = ?", address,
         false, {{"Ref_No", "PO-9"}, {"Delivery_Address", "Dock 4"}}},
        {"carriage on both", "UPDATE sales_order SET Carriage_Net = '20' WHERE Sales_Order_No = ?",
         [&](TwoWorkstations &t) {
             notes(t);
             carriage("18.00")(t);
         },
         true, {}},
        {"address on both", "UPDATE sales_order SET Delivery_Address = 'Yard' WHERE Sales_Order_No = ?", address, true, {}},
        {"reference on both", "UPDATE sales_order SET Ref_No = 'PO-9' WHERE Sales_Order_No = ?", reference, true, {}},
        {"payment type on both", "UPDATE sales_order SET Payment_Type = 'Credit Card' WHERE Sales_Order_No = ?",
         [](TwoWorkstations &t) { t.choosePayment(QStringLiteral("Debit Card")); }, true, {}},
        {"notes only put into capitals elsewhere", "UPDATE sales_order SET Notes = 'n0' WHERE Sales_Order_No = ?", notes,
         true, {}},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 order = openNewOrder();
        Db::Exec(QString::fromLatin1(c.elsewhere), {order}, secondWorkstation());
        c.here(*this);
        const QVariantMap before = row(order);
        seams->clear();
        boxesInTransaction = 0;
        w->cbtSave_Click();
        if (c.refused) {
            expectRefusal(orderRecord(order));
            EXPECT_EQ(row(order), before);
            continue;
        }
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
        for (const auto &[column, value] : c.stored)
            EXPECT_EQ(row(order).value(QString::fromLatin1(column)).toString(), QString::fromLatin1(value)) << column;
        // The window now holds what is stored: the other change is shown.
        EXPECT_EQ(w->Edits().header.notes, Db::Text(row(order).value(QStringLiteral("Notes"))));
        EXPECT_EQ(box("txtCarriageNet")->text(), FormatMoney(Currency::fromVariant(row(order).value(QStringLiteral("Carriage_Net")))));
    }
}

// The carriage saved at one workstation is what the order handed over at the other,
// opened before, charges: its totals, its invoice and the customer's balance.
TEST_F(TwoWorkstations, DespatchChargesTheCarriageSavedElsewhere)
{
    const qint64 order = openNewOrder(QStringLiteral("TRUE"));
    ASSERT_TRUE(saveElsewhere(order, [](Sales::OrderEdits &e) { e.charges.carriageText = QStringLiteral("20.00"); }).ok());
    seams->clear();
    w->cbtDespatch_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Order has been sent for Despatch!"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Carriage_Net")).toString(), QStringLiteral("20"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Gross")).toString(), QStringLiteral("141"));
    EXPECT_TRUE(Db::Scalar(QStringLiteral("SELECT 1 FROM invoice WHERE Sales_Order_No = ?"), {order}).isValid());
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE Account_No = 'BAY01' AND Status = 'Customer'"))
                  .toString(),
              QStringLiteral("141"));
}

TEST_F(TwoWorkstations, DespatchOverACarriageChangedElsewhereHandsNothingOver)
{
    const qint64 order = openNewOrder(QStringLiteral("TRUE"));
    ASSERT_TRUE(saveElsewhere(order, [](Sales::OrderEdits &e) { e.charges.carriageText = QStringLiteral("20.00"); }).ok());
    box("txtCarriageNet")->setText(QStringLiteral("18.00"));
    const QStringList before = TestRows::DumpAll();
    seams->clear();
    w->cbtDespatch_Click();
    expectRefusal(orderRecord(order));
    EXPECT_EQ(TestRows::DumpAll(), before);
    EXPECT_EQ(w->currentSONum, order);
    EXPECT_EQ(box("txtCarriageNet")->text(), QStringLiteral("18.00"));
}

// Recalculate stores the carriage only when this user changed it, and only over what
// the window was filled with: a recount at this window never puts its old carriage back.
TEST_F(TwoWorkstations, RecalculateNeverPutsBackTheCarriageItWasFilledWith)
{
    const qint64 order = openNewOrder();
    ASSERT_TRUE(saveElsewhere(order, [](Sales::OrderEdits &e) { e.charges.carriageText = QStringLiteral("20.00"); }).ok());
    seams->clear();
    w->cbtRecalc_Click();
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(orderValue(order, QStringLiteral("Carriage_Net")).toString(), QStringLiteral("20"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Gross")).toString(), QStringLiteral("141"));

    // Nor does a unit added to the order with the window's charges.
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("FREE1"), QStringLiteral("SF1"),
                       {{QStringLiteral("Sales_Price"), QStringLiteral("100")}});
    ASSERT_TRUE(Sales::AllocateUnit(order, QStringLiteral("FREE1"), std::nullopt, std::nullopt, w->Charges()).ok());
    EXPECT_EQ(orderValue(order, QStringLiteral("Carriage_Net")).toString(), QStringLiteral("20"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Gross")).toString(), QStringLiteral("258.5"));
    w->SetSOItems();

    // The window shows the 20 it kept; a carriage stored elsewhere after that is not shown.
    EXPECT_EQ(box("txtCarriageNet")->text(), QStringLiteral("20.00"));
    Db::Exec(QStringLiteral("UPDATE sales_order SET Carriage_Net = '25' WHERE Sales_Order_No = ?"), {order},
             secondWorkstation());
    box("txtCarriageNet")->setText(QStringLiteral("18.00"));
    const QVariantMap before = row(order);
    w->cbtRecalc_Click();
    expectRefusal(orderRecord(order));
    EXPECT_EQ(row(order), before);

    // Opened again, the change is the user's to make.
    fill(order);
    box("txtCarriageNet")->setText(QStringLiteral("18.00"));
    seams->clear();
    w->cbtRecalc_Click();
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(orderValue(order, QStringLiteral("Carriage_Net")).toString(), QStringLiteral("18"));
    w->cbtSave_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Carriage_Net")).toString(), QStringLiteral("18"));
}

// The order handed over, or completed, at the other workstation between this window's
// fill and its save: the save neither undoes nor overwrites it, and says why.
TEST_F(TwoWorkstations, AHandOverOrACompletionElsewhereStandsAgainstTheSave)
{
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "completed" : "handed over");
        const qint64 order = openNewOrder();
        const Sales::OrderEdits now = filled.edits;
        const QSqlDatabase other = secondWorkstation();
        const Despatch::HandOverResult handed = Despatch::HandOverOrder(order, Sales::OrderAsLoaded(order, now, other), now, other);
        ASSERT_TRUE(handed.ok) << handed.message.toStdString();
        if (complete) {
            Despatch::DespatchView view;
            view.despatchNo = handed.despatchNo;
            view.salesOrderNo = order;
            view.customerNo = QStringLiteral("BAY01");
            view.barcodes = {QStringLiteral("U%1").arg(order)};
            view.statuses = {QStringLiteral("Picked")};
            view.admin = true;
            ASSERT_EQ(Despatch::Override(view, other).next, Despatch::Next::ShowComplete);
        }
        textBox("txtNotes")->setPlainText(QStringLiteral("Mine"));
        const QStringList before = TestRows::DumpAll();
        // Completed, the order has no lines left to hand over.
        const std::pair<const char *, QString> presses[] = {
            {"cbtSave", Sales::NotPendingMessage()},
            {"cbtDespatch", complete ? QStringLiteral("There are no items in the Sales Order!") : Sales::NotPendingMessage()}};
        for (const auto &[name, said] : presses) {
            seams->clear();
            boxesInTransaction = 0;
            Control<QPushButton>(w, QString::fromLatin1(name))->click();
            ASSERT_EQ(seams->messages.size(), 1) << name;
            EXPECT_EQ(seams->messages[0].text, said) << name;
            EXPECT_EQ(boxesInTransaction, 0);
            EXPECT_EQ(TestRows::DumpAll(), before);
        }
    }
}

// The grid's cells are rows too: a cell changed elsewhere is left alone when this user
// changes another, and a change over it writes nothing.
TEST_F(TwoWorkstations, GridCellsAreWrittenOnlyOverWhatTheGridShowed)
{
    struct Case {
        const char *name;
        const char *elsewhere;
        std::function<void(TwoWorkstations &)> here;
        bool refused;
        const char *price, *spec, *supplier, *notes;
    };
    auto price = [](TwoWorkstations &t) {
        t.w->salesItemsGrd_DblClick(0);
        t.box("txtCell")->setText(QStringLiteral("180"));
        t.w->txtCell_Enter();
    };
    auto spec = [](TwoWorkstations &t) {
        t.w->salesItemsGrd_Click(0, true);
        t.box("txtSpecCell")->setText(QStringLiteral("32GB"));
        t.w->txtSpecCell_Enter();
    };
    auto supplier = [](TwoWorkstations &t) { t.w->CombSupplier_Chosen(0, QStringLiteral("Tessel Parts")); };
    auto notes = [](TwoWorkstations &t) {
        t.textBox("txtItemNotes")->setPlainText(QStringLiteral("boxed"));
        t.w->cbtUpdateNotes_Click();
    };
    const std::vector<Case> cases{
        {"specification elsewhere, price here", "Specification = '16GB'", price, false, "180", "16GB", "SUP1", ""},
        {"price elsewhere, specification here", "Sales_Price = '190'", spec, false, "190", "32GB", "SUP1", ""},
        {"notes elsewhere, supplier here", "Notes = 'fragile'", supplier, false, "100", "8GB", "SUP2", "fragile"},
        {"supplier elsewhere, notes here", "Supplier_No = 'SUP9'", notes, false, "100", "8GB", "SUP9", "boxed"},
        {"price on both", "Sales_Price = '190'", price, true, "190", "8GB", "SUP1", ""},
        {"specification on both", "Specification = '16GB'", spec, true, "100", "16GB", "SUP1", ""},
        {"supplier on both", "Supplier_No = 'SUP9'", supplier, true, "100", "8GB", "SUP9", ""},
        {"notes on both", "Notes = 'fragile'", notes, true, "100", "8GB", "SUP1", "fragile"},
    };
    addContact(QStringLiteral("SUP2"), QStringLiteral("Tessel Parts"), QStringLiteral("Supplier"), QStringLiteral("T0"));
    loadLists();
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Sales_Price = '50'"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 order = openNewOrder();
        const QString barcode = QStringLiteral("U%1").arg(order);
        w->salesItemsGrd_Click(0, false); // shows the unit's notes
        TestRows::Write(QStringLiteral("UPDATE stock_items SET %1 WHERE Barcode_No = ?").arg(QString::fromLatin1(c.elsewhere)),
                        {barcode}, secondWorkstation());
        seams->clear();
        boxesInTransaction = 0;
        c.here(*this);
        if (c.refused) {
            expectRefusal(QStringLiteral("Item %1 on Sales Order %2").arg(barcode).arg(order));
        } else {
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        }
        const auto unit = *Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Barcode_No = ?"), {barcode});
        EXPECT_EQ(unit.value(QStringLiteral("Sales_Price")).toString(), QString::fromLatin1(c.price));
        EXPECT_EQ(unit.value(QStringLiteral("Specification")).toString(), QString::fromLatin1(c.spec));
        EXPECT_EQ(unit.value(QStringLiteral("Supplier_No")).toString(), QString::fromLatin1(c.supplier));
        EXPECT_EQ(Db::Text(unit.value(QStringLiteral("Notes"))), QString::fromLatin1(c.notes));
    }
}

// The customer chosen is written over the account, address and notes the window was
// filled with.
TEST_F(TwoWorkstations, ACustomerChosenOverAnAddressChangedElsewhereIsRefused)
{
    for (const bool sameColumn : {false, true}) {
        SCOPED_TRACE(sameColumn ? "address elsewhere" : "reference elsewhere");
        const qint64 order = openNewOrder();
        Db::Exec(sameColumn ? QStringLiteral("UPDATE sales_order SET Delivery_Address = 'Yard' WHERE Sales_Order_No = ?")
                            : QStringLiteral("UPDATE sales_order SET Ref_No = 'PO-9' WHERE Sales_Order_No = ?"),
                 {order}, secondWorkstation());
        const QVariantMap before = row(order);
        seams->clear();
        boxesInTransaction = 0;
        w->findCustCbt_Click(0);
        auto *list = Control<QListWidget>(w, QStringLiteral("custLst(0)"));
        list->setCurrentItem(list->findItems(QStringLiteral("Bay Traders"), Qt::MatchExactly).first());
        w->custLst_DblClick(0);
        if (sameColumn) {
            expectRefusal(orderRecord(order));
            EXPECT_EQ(row(order), before);
        } else {
            EXPECT_TRUE(seams->messages.isEmpty());
            EXPECT_EQ(orderValue(order, QStringLiteral("Ref_No")).toString(), QStringLiteral("PO-9"));
            EXPECT_TRUE(orderValue(order, QStringLiteral("Delivery_Address")).toString().startsWith(QLatin1String("Bay Traders")));
            // The pick is now what the window holds: a save after it is no change over it.
            w->cbtSave_Click();
            EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
        }
    }
}

namespace {

// What one workstation's window holds of the walked columns, in the boxes' own form.
enum Column { Carriage, Notes, Reference, Address, Spec, ColumnCount };
using Values = std::array<QString, ColumnCount>;

struct Workstation {
    SalesOrderFrm *w = nullptr;
    Values boxes, filled, seen; // the boxes now, at the fill, and what was stored then
};

} // namespace

// Two workstations, each with the order open in its own window, change and save the
// same few columns in a seeded random order. After every step the stored row is what
// each user was told: a save told "saved" stored the user's changed columns, one told
// "changed on another workstation" stored nothing, and it is told so exactly when one
// of its changed columns was changed since its fill.
TEST_F(TwoWorkstations, ARandomWalkOfSavesKeepsWhatEachUserWasTold)
{
    unsigned seed = 20261217;
    if (const QByteArray given = qgetenv("OSTREVAN_WALK_SEED"); !given.isEmpty()) seed = given.toUInt();
    std::cout << "random walk seed " << seed << std::endl;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };

    const qint64 order = openNewOrder();
    const QString barcode = QStringLiteral("U%1").arg(order);
    auto other = std::make_unique<SalesOrderFrm>();
    std::array<Workstation, 2> ws;
    ws[0].w = w;
    ws[1].w = other.get();

    auto storedNow = [&] {
        const QVariantMap o = row(order);
        return Values{FormatMoney(Currency::fromVariant(o.value(QStringLiteral("Carriage_Net")))),
                      Db::Text(o.value(QStringLiteral("Notes"))), Db::Text(o.value(QStringLiteral("Ref_No"))),
                      Db::Text(o.value(QStringLiteral("Delivery_Address"))),
                      Db::Text(Db::Scalar(QStringLiteral("SELECT Specification FROM stock_items WHERE Barcode_No = ?"), {barcode}))};
    };
    Values stored = storedNow();
    auto fillAt = [&](Workstation &k) {
        k.w->currentSONum = order;
        k.w->CallSOView();
        k.boxes = k.filled = k.seen = stored;
    };
    fillAt(ws[0]);
    fillAt(ws[1]);
    auto boxOf = [](Workstation &k, int c) -> QWidget * {
        static const char *const names[] = {"txtCarriageNet", "txtNotes", "txtSalesOrderNo2", "txtAddress2"};
        return k.w->findChild<QWidget *>(QString::fromLatin1(names[c]));
    };
    auto type = [&](Workstation &k, int c, const QString &text) {
        if (auto *line = qobject_cast<QLineEdit *>(boxOf(k, c))) line->setText(text);
        else static_cast<QPlainTextEdit *>(boxOf(k, c))->setPlainText(text);
        k.boxes[size_t(c)] = text;
    };
    const std::array<QStringList, ColumnCount> choices{
        QStringList{QStringLiteral("10.00"), QStringLiteral("15.00"), QStringLiteral("20.00")},
        QStringList{QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3")},
        QStringList{QStringLiteral("R1"), QStringLiteral("R2")},
        QStringList{QStringLiteral("A1"), QStringLiteral("A2")},
        QStringList{QStringLiteral("4GB"), QStringLiteral("8GB"), QStringLiteral("16GB")}};

    int saved = 0, refused = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        Workstation &k = ws[size_t(pick(2))];
        seams->clear();
        boxesInTransaction = 0;
        QString told; // what the user is to be told; empty: nothing
        switch (pick(5)) {
        case 0: // opened again
            fillAt(k);
            break;
        case 1: { // a box typed into
            const int c = pick(Spec);
            type(k, c, choices[size_t(c)].at(pick(int(choices[size_t(c)].size()))));
            break;
        }
        case 2: { // Save
            bool conflict = false;
            for (int c = 0; c < Spec; ++c)
                conflict |= k.boxes[size_t(c)] != k.filled[size_t(c)] && stored[size_t(c)] != k.seen[size_t(c)];
            k.w->cbtSave_Click();
            if (conflict) {
                told = changedMessage(orderRecord(order));
                ++refused;
            } else {
                told = QStringLiteral("Sales Order saved");
                for (int c = 0; c < Spec; ++c)
                    if (k.boxes[size_t(c)] != k.filled[size_t(c)]) stored[size_t(c)] = k.boxes[size_t(c)];
                k.boxes = k.filled = k.seen = stored;
                ++saved;
            }
            break;
        }
        case 3: { // Recalculate: the carriage alone
            const bool changed = k.boxes[Carriage] != k.filled[Carriage];
            k.w->cbtRecalc_Click();
            if (changed && stored[Carriage] != k.seen[Carriage]) {
                told = changedMessage(orderRecord(order));
                ++refused;
                break;
            }
            if (changed) {
                stored[Carriage] = k.boxes[Carriage];
                ++saved;
            }
            // Written, the window shows the carriage stored, another's too.
            k.boxes[Carriage] = k.filled[Carriage] = k.seen[Carriage] = stored[Carriage];
            break;
        }
        case 4: { // the line's specification, in its cell
            QStringList others = choices[Spec];
            others.removeAll(k.seen[Spec]);
            const QString text = others.at(pick(int(others.size())));
            k.w->salesItemsGrd_Click(0, true);
            k.w->findChild<QLineEdit *>(QStringLiteral("txtSpecCell"))->setText(text);
            k.w->txtSpecCell_Enter();
            if (stored[Spec] != k.seen[Spec]) {
                told = changedMessage(QStringLiteral("Item %1 on Sales Order %2").arg(barcode).arg(order));
                ++refused;
            } else {
                stored[Spec] = text;
                ++saved;
            }
            // The grid is filled again either way.
            k.seen[Spec] = k.filled[Spec] = k.boxes[Spec] = stored[Spec];
            break;
        }
        }
        if (told.isEmpty()) {
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        } else {
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_EQ(seams->lastMessage(), told);
        }
        EXPECT_EQ(boxesInTransaction, 0);
        ASSERT_EQ(storedNow(), stored);
    }
    // The walk met both outcomes often enough to mean something.
    EXPECT_GT(saved, 20);
    EXPECT_GT(refused, 4);
}

// A window that cannot tell what it was filled with (here: pointed at another order
// without filling) shows that order again and writes nothing of its boxes.
TEST_F(TwoWorkstations, AWindowThatCannotTellWhatItHoldsReloadsAndWritesNothing)
{
    const qint64 first = openNewOrder();
    const qint64 second = openNewOrder();
    fill(first);
    w->currentSONum = second;
    box("txtCarriageNet")->setText(QStringLiteral("99.00"));
    const QStringList before = TestRows::DumpAll();
    seams->clear();
    w->cbtSave_Click();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(TestRows::DumpAll(), before);
    EXPECT_EQ(box("txtSalesOrderNo")->text(), QString::number(second));
    EXPECT_EQ(box("txtCarriageNet")->text(), QStringLiteral("15.00"));
    // Filled now: the change goes through.
    box("txtCarriageNet")->setText(QStringLiteral("99.00"));
    w->cbtSave_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
    EXPECT_EQ(orderValue(second, QStringLiteral("Carriage_Net")).toString(), QStringLiteral("99"));
    EXPECT_EQ(orderValue(first, QStringLiteral("Carriage_Net")).toString(), QStringLiteral("15"));
}
