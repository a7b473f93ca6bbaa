// The sales order window shows what is stored after every write, and its Save stores
// each box it shows, onto the order it was filled from and nothing else.
#include "sales/TwoWorkstationsFixture.h"

#include "support/TestRows.h"

#include <QListWidget>
#include <set>
#include <vector>

namespace {

class ShownOrder : public TwoWorkstations {
public:
    void SetUp() override
    {
        TwoWorkstations::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Currency', 'EUR', '')"));
        addContact(QStringLiteral("HAR01"), QStringLiteral("Harbour Supplies"), QStringLiteral("Customer"), QStringLiteral("T1"));
        Db::Exec(QStringLiteral("UPDATE Contacts SET Street = '9 Dock Lane', Email = 'buy@harbour.example', "
                                "Phone_No = '01632 960001', Contact_Name = 'Mara Penn' WHERE Account_No = 'HAR01'"));
        loadLists();
    }

    void pick(const QString &name)
    {
        w->findCustCbt_Click(0);
        auto *list = Control<QListWidget>(w, QStringLiteral("custLst(0)"));
        list->setCurrentItem(list->findItems(name, Qt::MatchExactly).first());
        w->custLst_DblClick(0);
    }

    // A credit-card order of ann's with every card column stored (and a security code
    // stored before it was never kept), its one line at 100, open in the window.
    qint64 openCardOrder()
    {
        const qint64 order = openNewOrder();
        // Upper case, as the window shows a type its list does not hold in that form.
        Db::Exec(QStringLiteral("UPDATE sales_order SET Payment_Type = 'CREDIT CARD', Surcharge_Percent = '2.5', "
                                "Card_Type = 'Visa', Card_Holder = 'A N Other', Issue_No = '1', Valid_Date = '01/25', "
                                "Expire_Date = '01/29', Issuing_Bank = 'Quay Bank', Card_Details = '************1234', "
                                "Security_Code = '999' WHERE Sales_Order_No = ?"),
                 {order});
        fill(order);
        return order;
    }

    void typeCard(const QStringList &groups)
    {
        for (int i = 0; i < groups.size(); ++i) {
            QLineEdit *b = box(QStringLiteral("txtCardNo(%1)").arg(i).toLatin1().constData());
            b->setText(groups[i]);
            emit b->textEdited(b->text());
        }
    }

    void save()
    {
        seams->clear();
        w->cbtSave_Click();
    }
};

QString money(const QVariant &stored) { return Currency::fromVariant(stored).toString(2); }

} // namespace

// The space a customer's pick puts into empty notes is written only over what the
// window was filled with: notes stored elsewhere neither refuse the pick nor are
// refused by it, before or after it.
TEST_F(ShownOrder, ACustomersPickSpacesEmptyNotesOnlyOverWhatItWasFilledWith)
{
    for (const bool pickFirst : {false, true}) {
        SCOPED_TRACE(pickFirst ? "the pick first" : "the notes elsewhere first");
        const qint64 order = openNewOrder();
        Db::Exec(QStringLiteral("UPDATE sales_order SET Notes = NULL WHERE Sales_Order_No = ?"), {order});
        fill(order);
        auto notesElsewhere = [&] {
            return saveElsewhere(order, [](Sales::OrderEdits &e) { e.header.notes = QStringLiteral("Ring first"); });
        };
        if (!pickFirst) {
            ASSERT_TRUE(notesElsewhere().ok());
        }
        seams->clear();
        pick(QStringLiteral("Harbour Supplies"));
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(orderValue(order, QStringLiteral("Customer_No")).toString(), QStringLiteral("HAR01"));
        if (pickFirst) {
            EXPECT_EQ(orderValue(order, QStringLiteral("Notes")).toString(), QStringLiteral(" "));
            const Outcome other = notesElsewhere();
            EXPECT_TRUE(other.ok()) << other.text.toStdString();
        } else {
            EXPECT_EQ(textBox("txtNotes")->toPlainText(), QStringLiteral("Ring first"));
        }
        EXPECT_EQ(orderValue(order, QStringLiteral("Notes")).toString(), QStringLiteral("Ring first"));
        save();
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
        EXPECT_EQ(orderValue(order, QStringLiteral("Notes")).toString(), QStringLiteral("Ring first"));
        EXPECT_EQ(textBox("txtNotes")->toPlainText(), QStringLiteral("Ring first"));
    }
}

// A customer stored elsewhere while this user saved something else: the window then
// shows that customer whole, not its number with the one it showed before.
TEST_F(ShownOrder, ASaveShowsTheCustomerStoredNow)
{
    const qint64 order = openNewOrder();
    Db::Exec(QStringLiteral("UPDATE sales_order SET Customer_No = 'HAR01' WHERE Sales_Order_No = ?"), {order},
             secondWorkstation());
    box("txtSalesOrderNo2")->setText(QStringLiteral("PO-7"));
    save();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Customer_No")).toString(), QStringLiteral("HAR01"));
    EXPECT_EQ(w->txtCustomerNo1[0]->text(), QStringLiteral("HAR01"));
    EXPECT_EQ(w->txtCustomerNo1[1]->text(), QStringLiteral("HAR01"));
    EXPECT_EQ(box("txtCustomer")->text(), QStringLiteral("Harbour Supplies"));
    EXPECT_EQ(box("txtContactName")->text(), QStringLiteral("Mara Penn"));
    EXPECT_EQ(box("txtEmail")->text(), QStringLiteral("buy@harbour.example"));
    EXPECT_EQ(box("txtCustPhoneNo")->text(), QStringLiteral("01632 960001"));
    EXPECT_TRUE(textBox("txtAddress")->toPlainText().startsWith(QLatin1String("9 Dock Lane")));
    // The delivery address is the order's own.
    EXPECT_EQ(textBox("txtAddress2")->toPlainText(), QStringLiteral("A0"));
}

// Recalculate keeps a charge stored elsewhere that this user left alone, and then
// shows it, with the totals stored from it.
TEST_F(ShownOrder, RecalculateShowsTheChargesAndTotalsStored)
{
    struct Case {
        const char *name, *elsewhere, *carriage, *salesTax, *carrTax;
    };
    const Case cases[] = {
        {"carriage", "Carriage_Net = '20'", "20.00", "T1", "T1"},
        {"sales tax code", "Tax_Code = 'T0'", "15.00", "T0", "T1"},
        {"carriage tax code", "CarrTax_Code = 'T0'", "15.00", "T1", "T0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 order = openNewOrder();
        Db::Exec(QStringLiteral("UPDATE sales_order SET %1 WHERE Sales_Order_No = ?").arg(QString::fromLatin1(c.elsewhere)),
                 {order}, secondWorkstation());
        seams->clear();
        w->cbtRecalc_Click();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        const QVariantMap stored = row(order);
        EXPECT_EQ(box("txtCarriageNet")->text(), QString::fromLatin1(c.carriage));
        EXPECT_EQ(money(stored.value(QStringLiteral("Carriage_Net"))), QString::fromLatin1(c.carriage));
        EXPECT_EQ(Control<QComboBox>(w, QStringLiteral("cboSalesTax"))->currentText(), QString::fromLatin1(c.salesTax));
        EXPECT_EQ(Control<QComboBox>(w, QStringLiteral("cboCarrTax"))->currentText(), QString::fromLatin1(c.carrTax));
        EXPECT_EQ(stored.value(QStringLiteral("Tax_Code")).toString(), QString::fromLatin1(c.salesTax));
        EXPECT_EQ(stored.value(QStringLiteral("CarrTax_Code")).toString(), QString::fromLatin1(c.carrTax));
        EXPECT_EQ(box("txtTotalsVAT")->text(), money(stored.value(QStringLiteral("Tax"))));
        EXPECT_EQ(box("txtCarriageVAT")->text(), money(stored.value(QStringLiteral("Carriage_Tax"))));
        EXPECT_EQ(box("txtTotalGross")->text(), money(stored.value(QStringLiteral("Gross"))));
    }
}

// A line moved to another order since the grid was filled: none of its cells is
// written, whatever the other order is.
TEST_F(ShownOrder, AGridCellIsNeverWrittenOntoALineMovedToAnotherOrder)
{
    addContact(QStringLiteral("SUP2"), QStringLiteral("Tessel Parts"), QStringLiteral("Supplier"), QStringLiteral("T0"));
    loadLists();
    const std::pair<const char *, std::function<void(ShownOrder &)>> cases[] = {
        {"specification",
         [](ShownOrder &t) {
             t.w->salesItemsGrd_Click(0, true);
             t.box("txtSpecCell")->setText(QStringLiteral("32GB"));
             t.w->txtSpecCell_Enter();
         }},
        {"supplier", [](ShownOrder &t) { t.w->CombSupplier_Chosen(0, QStringLiteral("Tessel Parts")); }},
        {"notes",
         [](ShownOrder &t) {
             t.textBox("txtItemNotes")->setPlainText(QStringLiteral("boxed"));
             t.w->cbtUpdateNotes_Click();
         }},
    };
    for (const auto &[name, edit] : cases) {
        SCOPED_TRACE(name);
        const qint64 order = openNewOrder();
        const qint64 other = addOrder();
        const QString barcode = QStringLiteral("U%1").arg(order);
        w->salesItemsGrd_Click(0, false); // shows the unit's notes
        TestRows::Write(QStringLiteral("UPDATE stock_items SET Sales_Order_No = ? WHERE Barcode_No = ?"), {other, barcode},
                        secondWorkstation());
        const QStringList before = TestRows::DumpAll();
        edit(*this);
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
}

// An order with a line that has left stock keeps its amounts, as it keeps its totals;
// the window shows the ones kept.
TEST_F(ShownOrder, AnOrderWithALineOutOfStockKeepsItsAmounts)
{
    const qint64 order = openNewOrder();
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("R%1").arg(order), QStringLiteral("SR1"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Sales_Price"), QStringLiteral("50")}});
    fill(order);
    const QVariantMap before = row(order);
    box("txtCarriageNet")->setText(QStringLiteral("30.00"));
    box("txtSurchargePercent")->setText(QStringLiteral("4"));
    box("txtSalesOrderNo2")->setText(QStringLiteral("PO-3"));
    save();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Ref_No")).toString(), QStringLiteral("PO-3"));
    for (const char *column : {"Carriage_Net", "Surcharge_Percent", "Gross"})
        EXPECT_EQ(orderValue(order, QString::fromLatin1(column)), before.value(QString::fromLatin1(column))) << column;
    EXPECT_EQ(box("txtCarriageNet")->text(), QStringLiteral("15.00"));
}

// Totals that cannot be stored (a stored amount that is no number) stop the save whole,
// and the user is told.
TEST_F(ShownOrder, ASaveWhoseTotalsCannotBeStoredWritesNothing)
{
    const qint64 order = openNewOrder();
    Db::Exec(QStringLiteral("UPDATE sales_order SET Surcharge_Percent = 'lots' WHERE Sales_Order_No = ?"), {order},
             secondWorkstation());
    box("txtSalesOrderNo2")->setText(QStringLiteral("PO-4"));
    const QStringList before = TestRows::DumpAll();
    save();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(orderRecord(order))) << seams->lastMessage().toStdString();
    EXPECT_EQ(boxesInTransaction, 0);
    EXPECT_EQ(TestRows::DumpAll(), before);
}

// A save no longer by card clears every card column; no save keeps a security code;
// an empty card box leaves its stored column alone.
TEST_F(ShownOrder, CardColumnsGoWithTheCardAndAnEmptyBoxKeepsItsColumn)
{
    const char *const cardColumns[] = {"Card_Type", "Card_Holder", "Issue_No", "Valid_Date",
                                       "Expire_Date", "Issuing_Bank", "Card_Details"};
    {
        SCOPED_TRACE("still by card");
        const qint64 order = openCardOrder();
        const QVariantMap before = row(order);
        box("txtCardHolder")->clear();
        box("txtIssuingBank")->clear();
        save();
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
        for (const char *column : cardColumns)
            EXPECT_EQ(orderValue(order, QString::fromLatin1(column)), before.value(QString::fromLatin1(column))) << column;
        EXPECT_TRUE(orderValue(order, QStringLiteral("Security_Code")).isNull());
    }
    {
        SCOPED_TRACE("no longer by card");
        const qint64 order = openCardOrder();
        choosePayment(QStringLiteral("Cash"));
        save();
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
        EXPECT_EQ(orderValue(order, QStringLiteral("Payment_Type")).toString(), QStringLiteral("Cash"));
        for (const char *column : cardColumns) EXPECT_TRUE(orderValue(order, QString::fromLatin1(column)).isNull()) << column;
        EXPECT_TRUE(orderValue(order, QStringLiteral("Security_Code")).isNull());
    }
}

// Each box of the window changed alone and saved: its column holds what was typed, and
// every other column (but the totals worked out from them) is as it was.
TEST_F(ShownOrder, EachBoxChangedAloneIsSavedIntoItsOwnColumn)
{
    struct Case {
        const char *column; // "Contacts.Notes": the customer's
        const char *stored;
        std::function<void(ShownOrder &)> change;
    };
    auto line = [](const char *name, const char *text) {
        return [name, text](ShownOrder &t) { t.box(name)->setText(QString::fromLatin1(text)); };
    };
    auto text = [](const char *name, const char *typed) {
        return [name, typed](ShownOrder &t) { t.textBox(name)->setPlainText(QString::fromLatin1(typed)); };
    };
    using Clicked = std::function<void(SalesOrderFrm &)>;
    auto combo = [](const char *name, const char *entry, Clicked clicked) {
        return [name, entry, clicked](ShownOrder &t) {
            auto *c = Control<QComboBox>(t.w, QString::fromLatin1(name));
            c->setCurrentIndex(c->findText(QString::fromLatin1(entry)));
            if (clicked) clicked(*t.w);
        };
    };
    const std::vector<Case> cases{
        {"Delivery_Address", "Dock 4", text("txtAddress2", "Dock 4")},
        {"Notes", "Ring first", text("txtNotes", "Ring first")},
        {"Tax_Code", "T0", combo("cboSalesTax", "T0", [](SalesOrderFrm &w) { w.cboSalesTax_Click(); })},
        {"CarrTax_Code", "T0", combo("cboCarrTax", "T0", [](SalesOrderFrm &w) { w.cboCarrTax_Click(); })},
        {"Currency", "EUR", combo("cboCurrency", "EUR", {})},
        {"Sales_Person", "bob",
         [](ShownOrder &t) {
             OstrevanBas::IsAdmin = true;
             t.box("txtSalesPerson")->setText(QStringLiteral("bob"));
         }},
        {"Customer_No", "HAR01",
         [](ShownOrder &t) {
             for (QLineEdit *b : t.w->txtCustomerNo1) b->setText(QStringLiteral("HAR01"));
         }},
        {"Payment_Type", "Debit Card", [](ShownOrder &t) { t.choosePayment(QStringLiteral("Debit Card")); }},
        {"Surcharge_Percent", "3", line("txtSurchargePercent", "3")},
        {"Carriage_Net", "20", line("txtCarriageNet", "20.00")},
        {"Ref_No", "PO-1", line("txtSalesOrderNo2", "PO-1")},
        {"Card_Type", "Amex", [](ShownOrder &t) { Control<QComboBox>(t.w, QStringLiteral("cboCardType"))->setEditText(QStringLiteral("Amex")); }},
        {"Card_Holder", "B Other", line("txtCardHolder", "B Other")},
        {"Issue_No", "2", line("txtSwitch", "2")},
        {"Valid_Date", "02/25", line("txtValid", "02/25")},
        {"Expire_Date", "02/30", line("txtExpires", "02/30")},
        {"Issuing_Bank", "Harbour Bank", line("txtIssuingBank", "Harbour Bank")},
        {"Card_Details", "************5678",
         [](ShownOrder &t) { t.typeCard({QStringLiteral("4111"), QStringLiteral("2222"), QStringLiteral("3333"), QStringLiteral("5678")}); }},
        {"Contacts.Notes", "Pays late", text("txtCustNotes", "Pays late")},
    };
    const std::set<QString> totals{QStringLiteral("Net"),    QStringLiteral("Tax"),    QStringLiteral("Carriage_Tax"),
                                   QStringLiteral("Gross"),  QStringLiteral("Margin"), QStringLiteral("Surcharge")};
    auto customerNotes = [] {
        return Db::Text(Db::Scalar(QStringLiteral("SELECT Notes FROM Contacts WHERE Account_No = 'BAY01'")));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        OstrevanBas::IsAdmin = false;
        const qint64 order = openCardOrder();
        // The security code was stored before it was never kept: every save clears it.
        const QVariantMap before = row(order);
        const QString notesBefore = customerNotes();
        c.change(*this);
        save();
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
        const QVariantMap after = row(order);
        const QString column = QString::fromLatin1(c.column);
        if (column == QLatin1String("Contacts.Notes")) {
            EXPECT_EQ(customerNotes(), QString::fromLatin1(c.stored));
        } else {
            EXPECT_EQ(customerNotes(), notesBefore);
            EXPECT_EQ(after.value(column).toString(), QString::fromLatin1(c.stored));
        }
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.key() == column || totals.count(it.key()) || it.key() == QLatin1String("Security_Code")) continue;
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_TRUE(after.value(QStringLiteral("Security_Code")).isNull());
    }
    OstrevanBas::IsAdmin = false;
}
