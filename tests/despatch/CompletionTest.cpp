// Completing, overriding and cancelling a pending despatch.
#include "core/Currency.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "despatch/Completion.h"
#include "support/ScopedEnv.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

#include <QSqlRecord>

using Despatch::DespatchView;
using Despatch::Next;
using Seams::Answer;

namespace {

// The customer and order that the fixture's rows belong to. A test that needs rows the despatch
// must not touch puts them on order 121 instead.
const QString kCustomer = QStringLiteral("ABC001");
const qint64 kOrder = 120;

QVariant scalar(const QString &sql, const QVariantList &binds = {}) { return Db::Scalar(sql, binds); }

// Every row of every table, as text: two dumps are equal exactly when nothing changed.
QStringList dumpAll(QSqlDatabase db = Db::ControlCN())
{
    QStringList out;
    for (const QString &table : Db::SchemaTables()) {
        // A table name cannot be bound as a parameter, so it is put into the text. The order by
        // rowid is fixed because SQLite promises no row order without one, and two dumps of the
        // same data could otherwise differ.
        QSqlQuery q = Db::Exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table), {}, db);
        while (q.next()) {
            QStringList cells;
            // A NULL is written as <null> so that a column changing between NULL and an empty text
            // still makes two dumps differ.
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << table + QStringLiteral(": ") + cells.join(u'|');
        }
    }
    return out;
}

// Each test starts from one customer owing 10.00, one order of 133.05 in despatch, one pending
// despatch held by the current user and three stock lines without units. The tests add the units
// they need, take a view of the despatch as the window would, pass it to the despatch actions, and
// then check the tables and the messages and prompts that the seams recorded.
class DespatchCompletionTest : public DatabaseTest {
protected:
    // Set anew by SetUp for each test: the batch codes of the three stock lines, and the number of
    // the pending despatch.
    qint64 serialLine = 0, quantityLine = 0, smallQuantityLine = 0, despatchNo = 0;

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The same name as the Despatcher given to the despatch below. The completion refuses a
        // despatch held by another name, so the two must stay equal for the ordinary tests.
        OstrevanBas::CurrentUser = QStringLiteral("packer");
        Db::Run(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Balance) "
                               "VALUES (?, ?, 'ABC Ltd', 'Customer', '10.00')"),
                {OstrevanBas::ContactIdRef(kCustomer, QStringLiteral("Customer")), kCustomer});
        // The gross is chosen to make the number of charges visible in the balance: 10.00 + 133.05
        // = 143.05 after one charge, 276.10 after two, and 10.00 when nothing was charged.
        Db::Run(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Status, Sales_Person, Gross) "
                               "VALUES (?, ?, 'In Despatch', 'seller', '133.05')"),
                {kOrder, kCustomer});
        despatchNo = addDespatch(QStringLiteral("packer"));
        serialLine = StockRows::AddLine(QStringLiteral("QX9"));
        // The two quantity lines start at Allocated 8 and 3 so that taking 5 from each covers both
        // outcomes: 8 leaves 3, while 3 is less than what is taken and has to end at 0, not at -2.
        quantityLine = StockRows::AddLine(QStringLiteral("CABLE"), 0, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")},
                                                                         {QStringLiteral("Allocated"), 8}});
        smallQuantityLine = StockRows::AddLine(QStringLiteral("PLUG"), 0, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")},
                                                                            {QStringLiteral("Allocated"), 3}});
    }

    // Adds a despatch of the fixture's order and returns its number. The number is the
    // connection's last insert id, so nothing may be inserted between the two statements.
    qint64 addDespatch(const QVariant &despatcher, const QString &status = QStringLiteral("Pending"))
    {
        Db::Run(QStringLiteral("INSERT INTO despatch (Sales_Order_No, Customer_No, Status, Sales_Person, Time, Despatcher) "
                               "VALUES (?, ?, ?, 'seller', '14:05', ?)"),
                {kOrder, kCustomer, status, despatcher});
        return Db::LastInsertId();
    }

    // A unit of the order on a despatch (0: none), allocated.
    void addUnit(qint64 batch, const QString &barcode, qint64 onDespatch, const QString &status,
                 const QVariantMap &extra = {})
    {
        // With onDespatch 0 the despatch number is stored as NULL, not as 0. The cancel test looks
        // for units on no despatch with IS NULL, so the two are not interchangeable.
        QVariantMap cols{{QStringLiteral("Sales_Order_No"), kOrder},
                         {QStringLiteral("Despatch_No"), onDespatch > 0 ? QVariant(onDespatch) : QVariant()},
                         {QStringLiteral("Status"), status},
                         {QStringLiteral("Allocated"), QStringLiteral("TRUE")}};
        // Inserting under a key that is already there replaces its value, so `extra` can override
        // the defaults above as well as add columns, such as a NULL Sales_Price for a unit that
        // cannot be invoiced.
        for (auto it = extra.begin(); it != extra.end(); ++it) cols.insert(it.key(), it.value());
        StockRows::AddUnit(QStringLiteral("stock_items"), batch, barcode, barcode + QStringLiteral("-S"), cols);
    }

    // The order of the main road: two units of one line and a quantity line of 5 on
    // each quantity stock line.
    void addMainRoad(const QString &secondStatus = QStringLiteral("Picked"))
    {
        // Makes four stock rows in all, which is the 4 that the tests expect among the sold units
        // and the invoice lines. Passing another status for B2 gives a despatch with exactly one
        // unpicked unit.
        addUnit(serialLine, QStringLiteral("B1"), despatchNo, QStringLiteral("Picked"));
        addUnit(serialLine, QStringLiteral("B2"), despatchNo, secondStatus);
        // The barcode is built from the line's batch code, so the two quantity rows get different
        // ones.
        for (qint64 line : {quantityLine, smallQuantityLine})
            addUnit(line, QStringLiteral("Q%1").arg(line), despatchNo, QStringLiteral("Picked"),
                    {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 5}});
    }

    // What the record window shows of a despatch, read as it fills its grid.
    DespatchView view(qint64 number, QSqlDatabase db = Db::ControlCN())
    {
        // The result is a snapshot: later changes to the tables do not reach it, which is how
        // tests play a window that is out of date. The view's user and admin fields are not filled
        // here; a test that acts for somebody else sets them itself.
        DespatchView v;
        const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM despatch WHERE Despatch_No = ?"), {number}, db);
        // Set outside the check for a row, so a view of a despatch that no longer exists still
        // carries its number and leaves the other fields at their defaults.
        v.despatchNo = number;
        if (row) {
            v.isReturn = Db::Text(row->value(QStringLiteral("Return"))) == QStringLiteral("TRUE");
            v.returnNo = row->value(QStringLiteral("Return_No")).toLongLong();
            v.salesOrderNo = row->value(QStringLiteral("Sales_Order_No")).toLongLong();
            v.customerNo = Db::Text(row->value(QStringLiteral("Customer_No")));
            v.salesPerson = Db::Text(row->value(QStringLiteral("Sales_Person")));
            v.despatcher = Db::Text(row->value(QStringLiteral("Despatcher")));
        }
        // A return's units are found through its return number in returned_items, an order's
        // through the despatch number in stock_items. Units that were sold have left stock_items,
        // so they no longer show here. The order by id lets tests compare the barcodes as a list
        // in the order the units were added.
        const QString sql = v.isReturn
                                ? QStringLiteral("SELECT Barcode_No, Status FROM returned_items WHERE Return_No = ?")
                                : QStringLiteral("SELECT Barcode_No, Status FROM stock_items WHERE Despatch_No = ? ORDER BY id");
        for (const QVariantMap &r : Db::Rows(sql, {v.isReturn ? v.returnNo : number}, db)) {
            v.barcodes << Db::Text(r.value(QStringLiteral("Barcode_No")));
            v.statuses << Db::Text(r.value(QStringLiteral("Status")));
        }
        return v;
    }

    // Reads the balance through Currency, so tests compare an amount written in one form, such as
    // 143.05, whatever form the column holds.
    QString balance() const
    {
        return Currency::fromVariant(scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE Account_No = ?"), {kCustomer}))
            .toString();
    }
    int count(const QString &sql, const QVariantList &binds = {}) const { return scalar(sql, binds).toInt(); }
    int invoices() const { return count(QStringLiteral("SELECT count(*) FROM invoice WHERE Sales_Order_No = ?"), {kOrder}); }
};

// Follows one complete despatch through every table it touches: units to released_items, lines
// onto one invoice, stock counts lowered, the despatch closed and the customer charged. The order
// itself keeps its status.
TEST_F(DespatchCompletionTest, CompletingAPickedDespatchSellsInvoicesAndChargesTheCustomerOnce)
{
    addMainRoad();
    // A unit of the same serialised line that is on no order. It must stay behind, so the line's
    // recount has to come to 1; a count that was simply set to 0 would be noticed.
    StockRows::AddUnit(QStringLiteral("stock_items"), serialLine, QStringLiteral("SPARE"), QStringLiteral("SP1"));
    // The quotes in the reference would break a statement that had it pasted into its text, so
    // finding it unchanged on the invoice shows that it was passed as a value.
    seams->inputs.enqueue(QStringLiteral("DPD 'rear' 123"));
    // Counts the recounts of each line: two units of one line recount it once.
    Db::Run(QStringLiteral("CREATE TEMP TABLE recounts (Batch_Code)"));
    // The trigger fires for every update that names Quantity_available, even one that stores the
    // same number, so it counts the recounts and not the changes. Temporary objects belong to one
    // connection, which works because the completion runs on the same default connection.
    Db::Run(QStringLiteral("CREATE TEMP TRIGGER counted AFTER UPDATE OF Quantity_available ON stock_batch "
                           "BEGIN INSERT INTO recounts VALUES (NEW.Batch_Code); END"));

    const auto r = Despatch::Complete(view(despatchNo));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM recounts WHERE Batch_Code = ?"), {serialLine}), 1);
    // The trigger goes before the table it writes to. In the other order, an update of a stock
    // line between the two would fail on a missing table.
    Db::Run(QStringLiteral("DROP TRIGGER temp.counted"));
    Db::Run(QStringLiteral("DROP TABLE temp.recounts"));

    EXPECT_EQ(r.next, Next::ShowComplete);
    EXPECT_EQ(seams->prompts.size(), 1);
    EXPECT_EQ(seams->prompts.value(0).title, QStringLiteral("Delivery Reference"));
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This Order has been successfully fulfilled.")});
    EXPECT_EQ(seams->messages.value(0).title, QStringLiteral("Completion"));

    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM stock_items WHERE Sales_Order_No = ?"), {kOrder}), 0);
    // Four rows: the units B1 and B2 and one row for each quantity line. A quantity row of 5 moves
    // as one row, not as five.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM released_items WHERE Sales_Order_No = ? AND Status = 'Sold'"), {kOrder}), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM invoice_items WHERE Sales_Order_No = ?"), {kOrder}), 4);
    // The serialised line recounted (its spare unit left); 5 off Allocated 8 and off 3.
    EXPECT_EQ(count(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {serialLine}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?"), {quantityLine}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?"), {smallQuantityLine}), 0);

    ASSERT_EQ(invoices(), 1);
    const auto inv = Db::FirstRow(QStringLiteral("SELECT * FROM invoice WHERE Sales_Order_No = ?"), {kOrder});
    EXPECT_EQ(inv->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_EQ(inv->value(QStringLiteral("Delivery_Reference")).toString(), QStringLiteral("DPD 'rear' 123"));
    // A fixed text, so the test depends on the program's clock being held at this moment. The time
    // 100000 expected of a part despatch further down is the same 10:00:00 in another form.
    EXPECT_EQ(inv->value(QStringLiteral("Invoice_Date")).toString(), QStringLiteral("2026-12-15 10:00:00"));
    EXPECT_EQ(inv->value(QStringLiteral("Despatch_No")).toLongLong(), despatchNo);
    EXPECT_EQ(r.invoiceNo, inv->value(QStringLiteral("Invoice_No")).toLongLong());

    const auto d = Db::FirstRow(QStringLiteral("SELECT * FROM despatch WHERE Despatch_No = ?"), {despatchNo});
    EXPECT_EQ(d->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_EQ(d->value(QStringLiteral("Despatcher")).toString(), QStringLiteral("packer"));
    EXPECT_EQ(d->value(QStringLiteral("Invoice_No")).toLongLong(), r.invoiceNo);
    // The opening 10.00 plus the order's gross of 133.05, charged once.
    EXPECT_EQ(balance(), QStringLiteral("143.05"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {kOrder}).toString(),
              QStringLiteral("In Despatch"));
}

// A despatch reads the machine's time zone as it completes, once for all its units: a
// time the clocks skip there is kept as stored, in a zone without the skip it moves in
// the one form.
TEST_F(DespatchCompletionTest, EachCompletionReadsTheZoneSetAsItRuns)
{
    const qint64 second = addDespatch(QStringLiteral("packer"));
    // In Europe/London the clocks go from 01:00 straight to 02:00 on this day, so 01:30 does not
    // exist there, while in UTC it is an ordinary time.
    const QVariantMap skipped{{QStringLiteral("Entry_Date"), QStringLiteral("2026-03-29T01:30:00")}};
    addUnit(serialLine, QStringLiteral("U1"), despatchNo, QStringLiteral("Picked"), skipped);
    addUnit(serialLine, QStringLiteral("L1"), second, QStringLiteral("Picked"), skipped);
    addUnit(serialLine, QStringLiteral("L2"), second, QStringLiteral("Picked"), skipped);
    // Both runs happen in one process and UTC comes first, so a zone remembered from the first
    // completion would convert the London units too and fail the last two checks.
    const struct {
        const char *zone;
        qint64 despatch;
    } runs[] = {{"UTC", despatchNo}, {"Europe/London", second}};
    for (const auto &run : runs) {
        // Declared inside the loop so that each zone lasts for one completion only.
        const ScopedEnv zone("TZ", run.zone);
        EXPECT_EQ(Despatch::Complete(view(run.despatch)).next, Next::ShowComplete) << run.zone;
    }
    const auto entry = [](const char *barcode) {
        return Db::Scalar(QStringLiteral("SELECT Entry_Date FROM released_items WHERE Barcode_No = ?"),
                          {QString::fromLatin1(barcode)})
            .toString();
    };
    // In UTC the stored T becomes a space, which is the one form. In London the text stays exactly
    // as it was stored, for both units of the despatch.
    EXPECT_EQ(entry("U1"), QStringLiteral("2026-03-29 01:30:00"));
    EXPECT_EQ(entry("L1"), QStringLiteral("2026-03-29T01:30:00"));
    EXPECT_EQ(entry("L2"), QStringLiteral("2026-03-29T01:30:00"));
}

// Two rows of one quantity line on one despatch: the line's Allocated loses both.
TEST_F(DespatchCompletionTest, TwoRowsOfOneQuantityLineLowerItsAllocatedByBoth)
{
    addUnit(serialLine, QStringLiteral("B1"), despatchNo, QStringLiteral("Picked"));
    // 2 and 3 together take 5 from the line's 8 and leave 3. Were only one of the rows counted,
    // the line would end at 6 or 5, so the result tells the cases apart.
    for (const auto &[barcode, quantity] : {std::pair{"QA", 2}, {"QB", 3}})
        addUnit(quantityLine, QString::fromLatin1(barcode), despatchNo, QStringLiteral("Picked"),
                {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), quantity}});
    seams->inputs.enqueue(QStringLiteral("REF"));
    EXPECT_EQ(Despatch::Complete(view(despatchNo)).next, Next::ShowComplete);
    EXPECT_EQ(count(QStringLiteral("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?"), {quantityLine}), 3);
    // The other quantity line has no unit on this despatch. It also started at 3, and stays there.
    EXPECT_EQ(count(QStringLiteral("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?"), {smallQuantityLine}), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT sum(Quantity) FROM released_items WHERE Batch_Code = ? AND Status = 'Sold'"),
                    {quantityLine}),
              5);
}

// Any answer short of going on leaves everything as it was.
TEST_F(DespatchCompletionTest, AnUnpickedLineAsksFirstAndAnyRefusalChangesNothing)
{
    addMainRoad(QStringLiteral("Allocated"));
    struct Case {
        QList<Answer> answers;
        int questions;
    };
    // The first case stops at the question about unpicked items. The second says yes to it and
    // cancels the part despatch question that follows, so two messages are expected.
    for (const Case &c : {Case{{Answer::No}, 1}, Case{{Answer::Yes, Answer::Cancel}, 2}}) {
        // Drops what the case before recorded, so that the message count and positions checked
        // below belong to this case alone.
        seams->clear();
        for (Answer a : c.answers) seams->answers.enqueue(a);
        const QStringList before = dumpAll();
        EXPECT_EQ(Despatch::Complete(view(despatchNo)).next, Next::Nothing);
        EXPECT_EQ(dumpAll(), before);
        ASSERT_EQ(seams->messages.size(), c.questions);
        EXPECT_EQ(seams->messages.value(0).title, QStringLiteral("Info"));
        EXPECT_EQ(seams->messages.value(0).text,
                  QStringLiteral("Some Items have not been Picked and Scanned yet! Do you wish to part despatch?"));
        if (c.questions == 2) {
            EXPECT_EQ(seams->messages.value(1).title, QStringLiteral("Part Despatch"));
        }
        // The delivery reference is asked for only after the questions are settled, so a refusal
        // never gets as far as the prompt.
        EXPECT_TRUE(seams->prompts.isEmpty());
    }
}

// The unpicked unit of this despatch goes to a new pending despatch; the order's
// direct unit and a unit on no despatch stay where they are. The remainder cannot be
// cancelled once part of the order is out, and its completion charges nothing more.
TEST_F(DespatchCompletionTest, PartDespatchThenTheRemainderMakesOneInvoiceAndChargesOnce)
{
    // B2 is the one unpicked unit. B1 and the two quantity rows leave with the first completion,
    // and B2 alone moves to the new despatch.
    addMainRoad(QStringLiteral("Allocated"));
    // Both units are on the order but on no despatch. A split that picked its units by order
    // number instead of despatch number would sweep them along.
    addUnit(serialLine, QStringLiteral("DIRECT1"), 0, QStringLiteral("Allocated"), {{QStringLiteral("Direct"), QStringLiteral("true")}});
    addUnit(serialLine, QStringLiteral("LATE1"), 0, QStringLiteral("Allocated"));
    seams->answers << Answer::Yes << Answer::OK;

    const auto first = Despatch::Complete(view(despatchNo));

    ASSERT_EQ(first.next, Next::ShowComplete);
    ASSERT_GT(first.partDespatchNo, 0);
    const auto part = Db::FirstRow(QStringLiteral("SELECT * FROM despatch WHERE Despatch_No = ?"), {first.partDespatchNo});
    EXPECT_EQ(part->value(QStringLiteral("Despatcher")).toString(), QStringLiteral("part despatch"));
    EXPECT_EQ(part->value(QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_EQ(part->value(QStringLiteral("Time")).toString(), QStringLiteral("100000"));
    // The remainder already carries the first completion's invoice number, which ties both halves
    // to a single invoice.
    EXPECT_EQ(part->value(QStringLiteral("Invoice_No")).toLongLong(), first.invoiceNo);
    EXPECT_EQ(view(first.partDespatchNo).barcodes, QStringList{QStringLiteral("B2")});
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Despatch_No FROM stock_items WHERE Barcode_No = 'DIRECT1'")).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT Despatch_No FROM stock_items WHERE Barcode_No = 'LATE1'")).isNull());
    // B2 is invoiced with the first half although it has not left yet. That fits the charge of the
    // order's whole gross at that point, and is why the remainder has nothing more to charge.
    EXPECT_EQ(StockRows::Count(QStringLiteral("invoice_items"), QStringLiteral("B2")), 1);
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(balance(), QStringLiteral("143.05"));

    // The remainder: refused while marked, and still after an administrator cleared it.
    seams->clear();
    // Two different refusals are checked. While the Despatcher reads 'part despatch' the cancel
    // does nothing and the window stays as it is. Once that mark is overwritten, the cancel is
    // still refused because part of the order is out, and the window is told to refresh.
    EXPECT_EQ(Despatch::CancelOrder(view(first.partDespatchNo)).next, Next::Nothing);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Despatch record cannot be deleted as it is part despatched already"));
    Db::Run(QStringLiteral("UPDATE despatch SET Despatcher = 'packer' WHERE Despatch_No = ?"), {first.partDespatchNo});
    const QStringList before = dumpAll();
    EXPECT_EQ(Despatch::CancelOrder(view(first.partDespatchNo)).next, Next::Refresh);
    EXPECT_EQ(dumpAll(), before);
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("Part of this Order has been despatched already, so it cannot be returned to Sales Pending."));

    seams->clear();
    // Status is one of the stock columns that a plain Db::Run may not change outside a step of the
    // unit place, so the fixture writes it through TestRows.
    TestRows::Write(QStringLiteral("UPDATE stock_items SET Status = 'Picked' WHERE Barcode_No = 'B2'"));
    seams->inputs.enqueue(QStringLiteral("DPD 9"));
    const auto second = Despatch::Complete(view(first.partDespatchNo));
    EXPECT_EQ(second.next, Next::ShowComplete);
    // The second completion finds the order's invoice and uses it again: the same number, still
    // one invoice, and a balance still at 143.05.
    EXPECT_EQ(second.invoiceNo, first.invoiceNo);
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(balance(), QStringLiteral("143.05"));
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("B2")), 1);
}

// The part despatch on what is stored: a line the window still showed unpicked but
// picked since leaves no empty remainder; a line it cannot invoice yet (no price) is
// told after the commit, moves on, and is invoiced when it is completed itself.
TEST_F(DespatchCompletionTest, APartDespatchWorksOnTheStoredLines)
{
    addUnit(serialLine, QStringLiteral("B1"), despatchNo, QStringLiteral("Picked"));
    addUnit(serialLine, QStringLiteral("B2"), despatchNo, QStringLiteral("Allocated"));
    // Taken before B2 is marked as picked, so the window still asks about unpicked items while the
    // stored rows no longer have one.
    DespatchView stale = view(despatchNo);
    TestRows::Write(QStringLiteral("UPDATE stock_items SET Status = 'Picked' WHERE Barcode_No = 'B2'"));
    seams->answers << Answer::Yes << Answer::OK;

    const auto r = Despatch::Complete(stale);

    EXPECT_EQ(r.next, Next::ShowComplete);
    // 0 means that no part despatch was made. The answers agreed to a split, but with both stored
    // units picked there was nothing to move, and both are released.
    EXPECT_EQ(r.partDespatchNo, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM despatch")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM released_items")), 2);

    const qint64 next = addDespatch(QStringLiteral("packer"));
    addUnit(serialLine, QStringLiteral("C1"), next, QStringLiteral("Picked"));
    // A NULL price makes the unit one that cannot be invoiced.
    addUnit(serialLine, QStringLiteral("C2"), next, QStringLiteral("Allocated"), {{QStringLiteral("Sales_Price"), QVariant()}});
    seams->clear();
    seams->answers << Answer::Yes << Answer::OK;

    const auto split = Despatch::Complete(view(next));

    EXPECT_EQ(split.next, Next::ShowComplete);
    // The four are the question about unpicked items, the part despatch question, the error for C2
    // and the success message. The error comes third because it is shown after the answers are in
    // and the work is committed.
    ASSERT_EQ(seams->messages.size(), 4);
    EXPECT_TRUE(seams->messages.value(2).text.startsWith(QStringLiteral("Error in DespatchItemsFrm.InvoiceItem : ")));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Order has been successfully fulfilled."));
    EXPECT_EQ(StockRows::Count(QStringLiteral("invoice_items"), QStringLiteral("C2")), 0);
    // The failed invoice line does not hold the unit back: C2 still moves on to the new despatch.
    EXPECT_EQ(view(split.partDespatchNo).barcodes, QStringList{QStringLiteral("C2")});
}

// Nothing picked and split: every line moves on, the empty despatch is deleted and
// nothing is invoiced or charged yet.
TEST_F(DespatchCompletionTest, AnEmptyDespatchIsOnlyDeleted)
{
    addUnit(serialLine, QStringLiteral("B1"), despatchNo, QStringLiteral("Allocated"));
    addUnit(serialLine, QStringLiteral("B2"), despatchNo, QString());
    // Neither an Allocated status nor an empty one counts as picked, so the split is asked for and
    // takes both units.
    seams->answers << Answer::Yes << Answer::OK;

    const auto r = Despatch::Complete(view(despatchNo));

    // The window goes back to the pending list, since the despatch it showed is gone and there is
    // no completed one to show.
    EXPECT_EQ(r.next, Next::ShowPending);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM despatch WHERE Despatch_No = ?"), {despatchNo}), 0);
    EXPECT_EQ(view(r.partDespatchNo).barcodes, (QStringList{QStringLiteral("B1"), QStringLiteral("B2")}));
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(balance(), QStringLiteral("10.00"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Despatch has no items left and has been deleted."));
}

// An invoice made when the order's direct lines were invoiced: no second one, no
// second charge; a reference typed now goes onto it only when it has none.
TEST_F(DespatchCompletionTest, AnExistingInvoiceIsReusedAndOnlyAnEmptyReferenceFilled)
{
    struct Case {
        QVariant stored;
        QString expected;
    };
    for (const Case &c : {Case{QVariant(), QStringLiteral("DPD 1")}, Case{QStringLiteral("UPS 7"), QStringLiteral("UPS 7")}}) {
        // The order may have only one invoice for the checks below to be clear, so the one from
        // the case before is removed first.
        Db::Run(QStringLiteral("DELETE FROM invoice"));
        Db::Run(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Customer_No, Despatch_No, Delivery_Reference) "
                               "VALUES (?, 'Complete', ?, 0, ?)"),
                {kOrder, kCustomer, c.stored});
        // Read before addDespatch inserts its own row and replaces the last insert id.
        const qint64 invoiceNo = Db::LastInsertId();
        const qint64 number = addDespatch(QStringLiteral("packer"));
        addUnit(serialLine, QStringLiteral("U%1").arg(number), number, QStringLiteral("Picked"));
        seams->inputs.enqueue(QStringLiteral("DPD 1"));

        const auto r = Despatch::Complete(view(number));

        EXPECT_EQ(r.invoiceNo, invoiceNo);
        EXPECT_EQ(invoices(), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Delivery_Reference FROM invoice")).toString(), c.expected);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Invoice_No FROM despatch WHERE Despatch_No = ?"), {number}).toLongLong(),
                  invoiceNo);
        // Stays at the opening amount in both cases. An order that already has its invoice is not
        // charged again, whether or not the reference is filled in.
        EXPECT_EQ(balance(), QStringLiteral("10.00"));
    }
}

// Returned units on this despatch go back to the customer; the return's other units
// stay where they are; nothing is asked about picking, invoiced or charged.
TEST_F(DespatchCompletionTest, AReturnDespatchReleasesTheReturnsUnitsOnIt)
{
    Db::Run(QStringLiteral("INSERT INTO despatch (Return_No, \"Return\", Customer_No, Status, Despatcher) "
                           "VALUES (7, 'TRUE', ?, 'Pending', 'packer')"),
            {kCustomer});
    const qint64 number = Db::LastInsertId();
    // The return has three units in three situations: R1 is not in stock at all, R2 is in stock on
    // this despatch, and R3 is in stock without a despatch number. Only R2 may be released.
    for (const char *b : {"R1", "R2", "R3"})
        Db::Run(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Status) VALUES (7, ?, 'Returned')"),
                {QString::fromLatin1(b)});
    StockRows::AddUnit(QStringLiteral("stock_items"), serialLine, QStringLiteral("R2"), QStringLiteral("SR2"),
                       {{QStringLiteral("Despatch_No"), number}});
    // Put back into stock instead, with the return's number: not this despatch's.
    StockRows::AddUnit(QStringLiteral("stock_items"), serialLine, QStringLiteral("R3"), QStringLiteral("SR3"),
                       {{QStringLiteral("Return_No"), 7}});

    const auto r = Despatch::Complete(view(number));

    EXPECT_EQ(r.next, Next::ShowComplete);
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This Order has been successfully fulfilled.")});
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("R2")), 1);
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("R1")), 0);
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("R3")), 0);
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("R3")), 1);
    const auto d = Db::FirstRow(QStringLiteral("SELECT Status, Despatcher, Invoice_No FROM despatch WHERE Despatch_No = ?"),
                                {number});
    EXPECT_EQ(d->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_EQ(d->value(QStringLiteral("Despatcher")).toString(), QStringLiteral("packer"));
    // A return's despatch is closed without an invoice, so its number stays NULL instead of
    // pointing at one.
    EXPECT_TRUE(d->value(QStringLiteral("Invoice_No")).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM invoice")), 0);
    EXPECT_EQ(balance(), QStringLiteral("10.00"));
}

// Override: an administrator completes every line of a despatch another user holds,
// with no picking question; for anyone else it does nothing at all.
TEST_F(DespatchCompletionTest, OverrideIsAnAdministratorsCompletionWithoutPicking)
{
    Db::Run(QStringLiteral("UPDATE despatch SET Despatcher = 'other' WHERE Despatch_No = ?"), {despatchNo});
    addMainRoad(QStringLiteral("Allocated"));
    const QStringList before = dumpAll();
    // For a user who is no administrator the override is silent: no message, no prompt and no
    // refresh. This differs from Complete, which tells the user why it refuses a despatch held by
    // someone else.
    EXPECT_EQ(Despatch::Override(view(despatchNo)).next, Next::Nothing);
    EXPECT_EQ(dumpAll(), before);
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(seams->prompts.isEmpty());

    // Set before the view is taken and the override called, so that both work for the
    // administrator.
    OstrevanBas::CurrentUser = QStringLiteral("boss");
    OstrevanBas::IsAdmin = true;
    const auto r = Despatch::Override(view(despatchNo));
    EXPECT_EQ(r.next, Next::ShowComplete);
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This Order has been successfully fulfilled.")});
    // B2 was only allocated, yet it is released with the rest, because an override does not split
    // off unpicked units.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM stock_items WHERE Sales_Order_No = ?"), {kOrder}), 0);
    // The completed despatch names the person who completed it, not the 'other' who held it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Despatcher FROM despatch WHERE Despatch_No = ?"), {despatchNo}).toString(),
              QStringLiteral("boss"));
    EXPECT_EQ(balance(), QStringLiteral("143.05"));
}

// A despatch another user holds, or one no longer pending, is refused before any
// question, and refused again inside the transaction when it changed after the questions.
TEST_F(DespatchCompletionTest, OnlyAPendingDespatchHeldByTheUserIsCompleted)
{
    addMainRoad();
    for (const char *sql : {"UPDATE despatch SET Despatcher = 'other'", "UPDATE despatch SET Status = 'Complete'"}) {
        SCOPED_TRACE(sql);
        // Puts both columns back first, so that each pass has exactly one reason for the refusal.
        Db::Run(QStringLiteral("UPDATE despatch SET Despatcher = 'packer', Status = 'Pending'"));
        Db::Run(QString::fromLatin1(sql));
        seams->clear();
        const QStringList before = dumpAll();
        EXPECT_EQ(Despatch::Complete(view(despatchNo)).next, Next::Refresh);
        EXPECT_EQ(Despatch::CancelOrder(view(despatchNo)).next, Next::Refresh);
        EXPECT_EQ(dumpAll(), before);
        EXPECT_TRUE(seams->prompts.isEmpty());
        // One message from Complete and one from CancelOrder. Had either asked its usual question
        // before checking, there would be more.
        EXPECT_EQ(seams->messages.size(), 2);
        EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("This Despatch is no longer pending")));
    }
}

// A move refused at the 300th of 500 units: everything rolled back, the move's
// message shown once, after the rollback, and no success message.
TEST_F(DespatchCompletionTest, AFailureAtTheThreeHundredthUnitRollsEverythingBack)
{
    {
        // The units are added in one transaction, which avoids a commit for each insert. It must
        // be committed, as the guard otherwise rolls it back, and it ends with this block, before
        // the completion begins its own.
        Db::TransactionGuard tx;
        for (int i = 1; i <= 500; ++i) addUnit(serialLine, QStringLiteral("M%1").arg(i), despatchNo, QStringLiteral("Picked"));
        tx.commit();
    }
    // ABORT undoes only the statement that failed and leaves the transaction open with the units
    // moved so far. The dump can therefore match only if the completion rolls the whole
    // transaction back itself.
    Db::Run(QStringLiteral("CREATE TRIGGER refuse_m300 BEFORE DELETE ON stock_items WHEN OLD.Barcode_No = 'M300' "
                           "BEGIN SELECT RAISE(ABORT, 'unit is locked'); END"));
    const QStringList before = dumpAll();

    const auto r = Despatch::Complete(view(despatchNo));

    EXPECT_EQ(r.next, Next::Refresh);
    EXPECT_EQ(dumpAll(), before);
    // Exactly one message, so neither an error for each remaining unit nor the success text was
    // shown.
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages.value(0).text.startsWith(QStringLiteral("Error in ReleaseStockItem : ")));
    EXPECT_TRUE(seams->messages.value(0).text.contains(QStringLiteral("unit is locked")));
}

// Two workstations complete one despatch at once: the packer's questions are up while
// an administrator's Override runs to its end on the other workstation.
TEST_F(DespatchCompletionTest, TwoWorkstationsCompletingOneDespatchCompleteItOnce)
{
    addMainRoad();
    QSqlDatabase second = secondWorkstation();
    // Both views are read while the despatch is still pending, so each workstation believes that
    // it can complete it.
    const DespatchView packers = view(despatchNo);
    DespatchView admins = view(despatchNo, second);
    // The current user and the administrator flag are shared by the whole process, and both
    // workstations run in it here. The administrator's identity is therefore carried in his view.
    admins.user = QStringLiteral("boss");
    admins.admin = true;
    bool raced = false;
    Despatch::ActionResult other;
    // The hook runs while the packer's prompt is up: after the first check that the despatch is
    // pending, and before anything is written. This is the moment in which the other workstation
    // can get in between, and only a second check inside the transaction notices it.
    seams->onInput = [&](const ShownInput &) {
        // The override may ask for input itself, which would call this hook again. The flag lets
        // the race happen once.
        if (raced) return;
        raced = true;
        other = Despatch::Override(admins, second);
    };

    const auto mine = Despatch::Complete(packers);

    EXPECT_EQ(other.next, Next::ShowComplete);
    EXPECT_EQ(mine.next, Next::Refresh);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("This Despatch is no longer pending")));
    // Four rows and not eight, one invoice and one charge: the packer's completion added nothing
    // after the administrator's.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM released_items WHERE Sales_Order_No = ?"), {kOrder}), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM invoice_items WHERE Sales_Order_No = ?"), {kOrder}), 4);
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(balance(), QStringLiteral("143.05"));
}

// Cancel Order: this despatch's units (picked ones too) back in stock on no despatch,
// still on the order; the order back to 'Pending'; the despatch gone.
TEST_F(DespatchCompletionTest, CancelOrderReturnsThisDespatchsUnitsAndTheOrder)
{
    addMainRoad(QStringLiteral("Allocated"));
    const qint64 otherOrderDespatch = addDespatch(QStringLiteral("someone"));
    // Moves the second despatch to another order, so that X1 below shares only the stock line with
    // the units being cancelled and has to keep its status.
    Db::Run(QStringLiteral("UPDATE despatch SET Sales_Order_No = 121 WHERE Despatch_No = ?"), {otherOrderDespatch});
    StockRows::AddUnit(QStringLiteral("stock_items"), serialLine, QStringLiteral("X1"), QStringLiteral("SX1"),
                       {{QStringLiteral("Sales_Order_No"), 121}, {QStringLiteral("Despatch_No"), otherOrderDespatch},
                        {QStringLiteral("Status"), QStringLiteral("Picked")}});

    const auto r = Despatch::CancelOrder(view(despatchNo));

    EXPECT_EQ(r.next, Next::ShowPending);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Order has been returned to Sales Pending"));
    EXPECT_EQ(seams->messages.value(0).title, QStringLiteral("Confirm Cancel"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM despatch WHERE Despatch_No = ?"), {despatchNo}), 0);
    // All four rows are expected, picked and unpicked alike. They lose the despatch number but
    // keep the order number and the allocation, so the order can be sent to despatch again with
    // the same units.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM stock_items WHERE Sales_Order_No = ? AND Status = 'In Stock' "
                                   "AND Despatch_No IS NULL AND Allocated = 'TRUE'"),
                    {kOrder}),
              4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {kOrder}).toString(),
              QStringLiteral("Pending"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Status FROM stock_items WHERE Barcode_No = 'X1'")).toString(),
              QStringLiteral("Picked"));
}

// An order with an invoice (the hand-over's, for its direct lines) stays in despatch
// whatever the invoice's state: the cancel is refused whole.
TEST_F(DespatchCompletionTest, CancelOrderIsRefusedWhileTheOrderHasAnInvoice)
{
    addMainRoad(QStringLiteral("Allocated"));
    Db::Run(QStringLiteral("INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Sales_Price, Quantity, Value) "
                           "VALUES (?, 'DIRECT1', '50', 1, '50')"),
            {kOrder});
    struct Case {
        const char *what;
        const char *paid, *status;
    };
    // The invoice differs in being paid, uploaded or neither, and the outcome must be the same:
    // its existence alone refuses the cancel.
    for (const Case &c : {Case{"paid", "True", "Complete"}, Case{"uploaded", "FALSE", "uploaded"},
                          Case{"neither", "FALSE", "Complete"}}) {
        SCOPED_TRACE(c.what);
        seams->clear();
        Db::Run(QStringLiteral("DELETE FROM invoice"));
        Db::Run(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Customer_No, Despatch_No, Paid) "
                               "VALUES (?, ?, ?, 0, ?)"),
                {kOrder, QString::fromLatin1(c.status), kCustomer, QString::fromLatin1(c.paid)});
        // The balance of a customer who was already charged for the order, 10.00 + 133.05. The
        // dumps then also show that a refused cancel gives nothing back.
        Db::Run(QStringLiteral("UPDATE Contacts SET Balance = '143.05'"));
        const QStringList before = dumpAll();
        const auto r = Despatch::CancelOrder(view(despatchNo));
        EXPECT_EQ(r.next, Next::Refresh);
        // The reason is the only message, so the refusal comes without the usual question to
        // confirm the cancel.
        EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This Order has been invoiced already, so it cannot "
                                                                    "be returned to Sales Pending.")});
        EXPECT_EQ(dumpAll(), before);
    }
}

// A customer row another workstation deleted: nobody could be charged, so nothing is
// completed and the reason is given.
TEST_F(DespatchCompletionTest, ACustomerGoneLeavesTheDespatchUncompleted)
{
    addMainRoad();
    // Deleted through a second connection, as another workstation would do it, while the despatch
    // still names the customer.
    Db::Run(QStringLiteral("DELETE FROM Contacts"), {}, secondWorkstation());
    // Taken after the deletion, so the comparison covers only what the completion itself did.
    const QStringList before = dumpAll();
    const auto r = Despatch::Complete(view(despatchNo));
    EXPECT_EQ(r.next, Next::Refresh);
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("Customer ABC001 could not be found: nothing has been invoiced or charged."));
    EXPECT_EQ(dumpAll(), before);
}

} // namespace
