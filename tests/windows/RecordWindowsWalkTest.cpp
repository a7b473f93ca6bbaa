// Two workstations saving the same records in every order: this one through its windows,
// the other through the same saves on its own connection. After each pair of saves the
// stored rows are what each user was told.
#include "contacts/ContactsBas.h"
#include "contacts/ui/contactDetailsFrm.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/WriteBack.h"
#include "core/ui/Forms.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POrderFrm.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "returns/Credits.h"
#include "returns/Disposals.h"
#include "returns/ui/ReturnDetailsFrm.h"
#include "returns/ui/creditsFrm.h"
#include "returns/ui/retItemFrm.h"
#include "support/TestRows.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>
#include <functional>
#include <random>

namespace {

using Told = bool; // true: "saved"; false: "changed on another workstation"

// One column a window shows and its save writes: how this workstation types it and
// saves through the window, and how the other saves it through the same save.
struct Column {
    // Left null by the builders in records(), which fills it in from a table at its end.
    const char *name;
    std::function<Told(const QString &value)> here;                                     // fills, types, saves
    // Works in two stages. The outer call reads the row on the other connection and prepares the
    // form; the function it returns does the saving. Between the two calls this workstation can
    // save, which leaves the other one holding an outdated copy.
    std::function<std::function<Told()>(const QString &value, QSqlDatabase other)> there; // filled now, saved later
};

struct Record {
    // Both are pasted into the SELECT of rowOf, so they must be plain SQL text, and `where` must
    // match a row.
    const char *table, *where;
    std::function<void()> open; // opens this workstation's window on it
    std::vector<Column> columns;
};

// Seeds one record of each kind and turns the two ways of reporting a save, message boxes here and
// return values there, into the same yes or no.
class RecordWindowsWalk : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        using namespace OstrevanBas;
        // Set after the base set-up, which signs in a user of its own.
        CurrentUser = QStringLiteral("ann");
        IsAdmin = true;
        NewPurchaseOrder = false;
        POrderFrm::POStatus = QStringLiteral("Pending");
        for (const auto &[type, name, value] : {std::tuple{"Tax_Code", "T1", "17.5"}, std::tuple{"Payment", "Cheque", ""},
                                                std::tuple{"Currency", "GBP", ""}, std::tuple{"Credit_Term", "30 Days", ""}})
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES (?, ?, ?)"),
                     {QString::fromLatin1(type), QString::fromLatin1(name), QString::fromLatin1(value)});
        TestRows::AddContact(QStringLiteral("ACME"), QStringLiteral("Customer"),
                             {{QStringLiteral("Account_Name"), QStringLiteral("ACME LTD")}, {QStringLiteral("Credit_Limit"), QStringLiteral("0")}});
        TestRows::AddContact(QStringLiteral("ACME01"), QStringLiteral("Supplier"), {{QStringLiteral("Account_Name"), QStringLiteral("Acme Supplies")}});
        // Called after the inserts above, so that the constants and contacts are already there to
        // be read.
        GetTaxCodes();
        GetPaymentTypes();
        GetCurrencies();
        GetCreditTerms();
        GetContacts();
        Purchasing::RegisterPurchasingOpeners();
        // The numbers 5 and 2, the barcode and the account names below are repeated in records(),
        // in its openers, conditions and saves. Change them in both places.
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No) VALUES (5, 5, 'Pending', 'ACME')"));
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity, Cost_Of_Time, Cost_Of_Parts) "
                                "VALUES (5, '57-FF', 1, '0', '0')"));
        Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Customer_No, Net, Currency, Description) "
                                "VALUES (2, 'Pending', 'ACME', '100.00', 'GBP', 'Goodwill')"));
        // The order number is given out by the call, so it is kept in `po` for the window, the
        // saves and the expected message text.
        po = Purchasing::CreateOrder(QStringLiteral("ann"));
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Supplier_No = 'ACME01', Delivery_Date = '2026-12-20 00:00:00', "
                                "Payment_Type = 'Cheque', Currency = 'GBP', Tax_Code = 'T1' WHERE PO_No = ?"),
                 {po});
        Db::Exec(QStringLiteral("INSERT INTO purchase_order_items (PO_No, Category, Quantity, Unit_Price, Total_Price, Received) "
                                "VALUES (?, 'LAPTOP', 1, '10', '10', 'FALSE')"),
                 {po});
    }

    // What this workstation was told by its window: a refusal is the one box that says so.
    Told toldHere(const QString &record)
    {
        // Looks for a refusal before anything else, so further boxes shown beside it do not
        // matter.
        for (const ShownMessage &m : seams->messages)
            if (m.text.startsWith(record + QStringLiteral(" was changed on another workstation"))) return false;
        // Without a refusal, the purchase order's confirmation is the one box allowed. Any other
        // text fails the test, so an unexpected error box cannot pass for a successful save.
        EXPECT_TRUE(seams->messages.isEmpty() ||
                    seams->messageTexts() == QStringList{QStringLiteral("Purchase Order Saved")})
            << seams->messageTexts().join(QLatin1Char('|')).toStdString();
        return true;
    }
    static Told toldThere(const Outcome &o)
    {
        // A failure for any other reason is an error in the test run, not the refusal that `false`
        // stands for.
        EXPECT_TRUE(o.ok() || o.number == WriteBack::ChangedElsewhere) << o.text.toStdString();
        return o.ok();
    }
    template <class T>
    static T *window(const char *name) { return Forms::Find<T>(QString::fromLatin1(name)); }
    static QVariantMap rowOf(const Record &r, QSqlDatabase db = Db::ControlCN())
    {
        // Dereferenced without a check, so the record has to exist; no step of the walk deletes
        // one.
        return *Db::FirstRow(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(r.table), QLatin1String(r.where)), {}, db);
    }

    std::vector<Record> records();
    int po = 0;
};

// Builds the records from five small builders, one for each kind of record. Each builder takes
// what differs between columns, such as the box to type in and the form field to set, and returns
// both saves for that column. The field is given as a pointer to member, so one body serves all
// the columns of a record.
std::vector<Record> RecordWindowsWalk::records()
{
    // The customer window's boxes are found by object name, which must match `box` exactly because
    // the result of findChild is used straight away.
    auto contact = [this](const char *box, QString Contacts::ContactForm::*field) {
        return Column{nullptr,
                      [this, box](const QString &v) {
                          window<contactDetailsFrm>("contactDetailsFrm")->findChild<QLineEdit *>(QString::fromLatin1(box))->setText(v);
                          window<contactDetailsFrm>("contactDetailsFrm")->finishCbt_Click();
                          return toldHere(QStringLiteral("Customer ACME"));
                      },
                      [field](const QString &v, QSqlDatabase other) -> std::function<Told()> {
                          // The form as the other user's window would have been filled. Its name
                          // and credit limit repeat the row inserted in SetUp, so that `now`
                          // differs from it in the one field under test.
                          Contacts::ContactForm was;
                          was.type = Contacts::Customer;
                          was.accountNo = QStringLiteral("ACME");
                          was.accountName = QStringLiteral("ACME LTD");
                          was.creditLimit = QStringLiteral("0");
                          const Loaded<Contacts::ContactForm> filled{
                              *Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = 'ACMECUSTOMER'"), {}, other), was};
                          Contacts::ContactForm now = was;
                          now.*field = v;
                          // Captures by value, so `filled` keeps the row as it was read even if
                          // this workstation saves before the call. Any outcome but Updated counts
                          // as a refusal.
                          return [=] { return Contacts::SaveContact(now, false, filled, other) == Contacts::SaveOutcome::Updated; };
                      }};
    };
    auto ret = [this](std::function<void(ReturnDetailsFrm *, const QString &)> type, QString Returns::ReturnHeader::*field, bool rma) {
        return Column{nullptr,
                      [this, type, rma](const QString &v) {
                          auto *w = window<ReturnDetailsFrm>("ReturnDetailsFrm");
                          type(w, v);
                          // The RMA number has its own button in the window, and so its own save
                          // on the other side; notes and address go through the general one.
                          rma ? w->cbtUpdate_Click() : w->cbtSave_Click();
                          return toldHere(QStringLiteral("Return 5"));
                      },
                      [field, rma](const QString &v, QSqlDatabase other) -> std::function<Told()> {
                          // The old form is blank and the new one has a single field set, so the
                          // two differ in that field alone.
                          const Loaded<Returns::ReturnHeader> filled{*Returns::ReturnRow(5, other), {}};
                          Returns::ReturnHeader now;
                          now.*field = v;
                          return [=] {
                              return toldThere(rma ? Returns::SetRma(5, filled, now, other) : Returns::SaveHeader(5, filled, now, other));
                          };
                      }};
    };
    auto sheet = [this](QLineEdit *retItemFrm::*box, QString Returns::RepairSheet::*field) {
        return Column{nullptr,
                      [this, box](const QString &v) {
                          auto *w = window<retItemFrm>("retItemFrm");
                          (w->*box)->setText(v);
                          w->cmdUpdate_Click();
                          return toldHere(QStringLiteral("Returned item 57-FF"));
                      },
                      [field](const QString &v, QSqlDatabase other) -> std::function<Told()> {
                          Returns::RepairSheet was;
                          // The costs match the '0' values of the seeded item and are carried over
                          // into `now`, which leaves the tested field as the sole difference.
                          was.costOfTime = was.costOfParts = QStringLiteral("0");
                          const Loaded<Returns::RepairSheet> filled{
                              *Db::FirstRow(QStringLiteral("SELECT * FROM returned_items WHERE Return_No = 5"), {}, other), was};
                          Returns::RepairSheet now = was;
                          now.*field = v;
                          return [=] { return toldThere(Returns::SaveRepairSheet(5, QStringLiteral("57-FF"), filled, now, other)); };
                      }};
    };
    // This window has no save button in the walk: `type` both fills the box and presses Return in
    // it, so the message is read directly afterwards.
    auto credit = [this](const char *column, std::function<void(CreditDetailsFrm *, const QString &)> type,
                         QString Returns::CreditBoxes::*field) {
        return Column{nullptr,
                      [this, type](const QString &v) {
                          type(window<CreditDetailsFrm>("CreditDetailsFrm"), v);
                          return toldHere(QStringLiteral("Credit note 2"));
                      },
                      [column, field](const QString &v, QSqlDatabase other) -> std::function<Told()> {
                          const Loaded<Returns::CreditBoxes> filled{*Returns::CreditRow(2, other), {}};
                          Returns::CreditBoxes now;
                          now.*field = v;
                          const QString c = QString::fromLatin1(column);
                          return [=] {
                              // Net is stored through the call for amounts, while other columns
                              // are stored by name. That is why this builder needs the column's
                              // name, which it takes as an argument since Column::name is not set
                              // yet.
                              return toldThere(c == QLatin1String("Net") ? Returns::StorePendingAmounts(2, filled, now, false, other)
                                                                         : Returns::SetPendingCreditColumn(2, c, filled, now, other));
                          };
                      }};
    };
    auto order = [this](std::function<void(POrderFrm *, const QString &)> type, QString Purchasing::OrderHeader::*field) {
        return Column{nullptr,
                      [this, type](const QString &v) {
                          auto *w = window<POrderFrm>("POrderFrm");
                          type(w, v);
                          w->finishCbt_Click();
                          return toldHere(QStringLiteral("Purchase order %1").arg(po));
                      },
                      [this, field](const QString &v, QSqlDatabase other) -> std::function<Told()> {
                          const Loaded<Purchasing::OrderHeader> filled{*Purchasing::OrderRow(po, other), {}};
                          Purchasing::OrderHeader now;
                          now.*field = v;
                          // Copied to a local so that the returned function carries the number
                          // itself.
                          const int number = po;
                          return [=] { return toldThere(Purchasing::SaveOrder(number, filled, now, other)); };
                      }};
    };
    // Wraps a plain text box of the return window in the typing function that `ret` expects; the
    // member pointer is copied into the lambda, which outlives this call.
    auto typeText = [](QPlainTextEdit *ReturnDetailsFrm::*box) {
        return [box](ReturnDetailsFrm *w, const QString &v) { (w->*box)->setPlainText(v); };
    };
    auto enter = [](QWidget *box) { QTest::keyClick(box, Qt::Key_Return); };
    // The order of the records, and of the columns in each, must match the `names` table below.
    std::vector<Record> out{
        {"Contacts", "IDREF = 'ACMECUSTOMER'",
         [] { contactDetailsFrm::OpenExisting(QStringLiteral("ACMECUSTOMER"), Contacts::Customer); },
         {contact("txtTown", &Contacts::ContactForm::town), contact("txtTelephone", &Contacts::ContactForm::telephone),
          contact("txtFax", &Contacts::ContactForm::fax)}},
        {"return_s", "Return_No = 5", [] { ReturnDetailsFrm::OpenReturn(5); },
         {ret(typeText(&ReturnDetailsFrm::txtNotes), &Returns::ReturnHeader::notes, false),
          ret(typeText(&ReturnDetailsFrm::txtRetAddress), &Returns::ReturnHeader::address, false),
          ret([](ReturnDetailsFrm *w, const QString &v) { w->txtRMA->setText(v); }, &Returns::ReturnHeader::rma, true)}},
        {"returned_items", "Return_No = 5", [] { retItemFrm::OpenItem(5, QStringLiteral("57-FF"), QStringLiteral("ACME")); },
         {sheet(&retItemFrm::txtLabour, &Returns::RepairSheet::labour), sheet(&retItemFrm::txtWarranty, &Returns::RepairSheet::warranty),
          sheet(&retItemFrm::txtPartsUsed, &Returns::RepairSheet::partsUsed)}},
        {"credits", "Credit_No = 2", [] { CreditDetailsFrm::OpenCredit(2); },
         {credit("Description",
                 [enter](CreditDetailsFrm *w, const QString &v) {
                     w->txtDescrip->setPlainText(v);
                     enter(w->txtDescrip);
                 },
                 &Returns::CreditBoxes::description),
          credit("Net",
                 [enter](CreditDetailsFrm *w, const QString &v) {
                     w->txtNet->setText(v);
                     enter(w->txtNet);
                 },
                 &Returns::CreditBoxes::net)}},
        {"purchase_order", "PO_No = (SELECT MAX(PO_No) FROM purchase_order)",
         [this] { Purchasing::ShowPurchaseOrder(po); },
         {order([](POrderFrm *w, const QString &v) { w->txtNotes->setPlainText(v); }, &Purchasing::OrderHeader::notes),
          order([](POrderFrm *w, const QString &v) { w->cboPaymentTerm->setEditText(v); }, &Purchasing::OrderHeader::paymentTerms),
          order([](POrderFrm *w, const QString &v) { w->txtBuyer->setText(v); }, &Purchasing::OrderHeader::orderedBy)}},
    };
    // Database column names, one row for each record in the order of `out`. Credits have two
    // columns, so nullptr fills the third place; the loop below stops at the record's own column
    // count and does not read it. A wrong order here would make the test compare one column with
    // the value saved in another.
    const char *names[][3] = {{"Town", "Phone_No", "Fax"}, {"Notes", "return_address", "RMA_No"},
                              {"Labour", "Warranty", "Parts_Used"}, {"Description", "Net", nullptr},
                              {"Notes", "Payment_Terms", "Ordered_By"}};
    for (size_t r = 0; r < out.size(); ++r)
        for (size_t c = 0; c < out[r].columns.size(); ++c) out[r].columns[c].name = names[r][c];
    return out;
}

} // namespace

// A value no user typed before: amounts and RMA numbers are numbers.
QString valueFor(const char *column, int step, int who)
{
    // Step 7 gives 1014 for this workstation and 1015 for the other, or "v7-0" and "v7-1" for
    // text. The factor 2 keeps the numbers of neighbouring steps apart: step 8 starts at 1016. So
    // a value found in a row tells which save wrote it.
    const bool number = qstrcmp(column, "RMA_No") == 0 || qstrcmp(column, "Net") == 0;
    return number ? QString::number(1000 + step * 2 + who) : QStringLiteral("v%1-%2").arg(step).arg(who);
}

// Each step opens a record on both sides, saves one random column from each in random order, and
// checks two things: what each user was told, and what the row then holds. The rows are not reset
// between steps, so a later step works on whatever the earlier ones left.
TEST_F(RecordWindowsWalk, PairsOfSavesFromTwoWorkstationsKeepWhatEachWasTold)
{
    // OSTREVAN_WALK_SEED walks a failing seed again.
    const QByteArray given = qgetenv("OSTREVAN_WALK_SEED");
    // Text that is not a number gives seed 0.
    const unsigned seed = given.isEmpty() ? std::random_device{}() : given.toUInt();
    // Printed at the start as well as traced, so the seed is known even if the run ends abruptly.
    std::printf("record windows walk: seed %u\n", seed);
    std::mt19937 random(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QSqlDatabase other = secondWorkstation();
    const std::vector<Record> all = records();
    // What each column must hold: what the last user told "saved" saved there.
    std::map<std::pair<std::string, std::string>, QString> model;
    // Starts from the seeded rows, so columns that no step has saved yet can be checked as well.
    for (const Record &r : all) {
        const QVariantMap row = rowOf(r);
        for (const Column &c : r.columns) model[{r.table, c.name}] = Db::Text(row.value(QString::fromLatin1(c.name)));
    }
    // Gives an index from 0 to n - 1; n must not be 0, or the subtraction wraps round.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const Record &r = all[pick(all.size())];
        const Column &mine = r.columns[pick(r.columns.size())];
        // Drawn independently of `mine` from the same record, so both users sometimes pick the
        // same column, which is the case that must be refused.
        const Column &theirs = r.columns[pick(r.columns.size())];
        const bool theyFirst = pick(2) == 0;
        // The window is filled here and the other side's copy a few lines below, both before
        // either save. Whichever save runs second therefore always works from a row read before
        // the first one.
        r.open();
        const QString myValue = valueFor(mine.name, step, 0);
        const QString theirValue = valueFor(theirs.name, step, 1);
        const std::function<Told()> theirSave = theirs.there(theirValue, other);
        // Drops anything shown while the window opened, so that toldHere judges the boxes of the
        // save alone.
        seams->clear();
        Told mineTold = true, theirsTold = true;
        // Exactly one of the two calls to theirSave runs, before or after this workstation's save.
        if (theyFirst) theirsTold = theirSave();
        mineTold = mine.here(myValue);
        if (!theyFirst) theirsTold = theirSave();
        // Closes the window so that the next step does not meet one filled with this step's
        // values.
        Forms::UnloadAllForms();

        // The first to save is told "saved"; the second only when the columns differ.
        const bool same = qstrcmp(mine.name, theirs.name) == 0;
        // The condition selects whoever saved second. With Town against Fax that user must be told
        // "saved"; with Town against Town, "changed on another workstation".
        EXPECT_EQ(theyFirst ? mineTold : theirsTold, !same) << mine.name << " / " << theirs.name;
        EXPECT_TRUE(theyFirst ? theirsTold : mineTold);
        auto stored = [](const char *column, const QString &v) {
            // The test types whole numbers for Net and the database holds them with two decimals,
            // so 1014 is expected as 1014.00.
            return qstrcmp(column, "Net") == 0 ? QString::number(v.toInt()) + QStringLiteral(".00") : v;
        };
        // Applied in the order the saves ran.
        struct Save {
            // Refers to an element of `all`, which is not changed during the walk.
            const Column &column;
            Told told;
            QString value;
        };
        const Save mineSave{mine, mineTold, myValue}, theirSave_{theirs, theirsTold, theirValue};
        for (const Save &save : theyFirst ? std::vector<Save>{theirSave_, mineSave} : std::vector<Save>{mineSave, theirSave_})
            if (save.told) model[{r.table, save.column.name}] = stored(save.column.name, save.value);
        const QVariantMap row = rowOf(r);
        // Goes through all the walked columns of the record, not just the two saved, so a save
        // that writes back an outdated value over a neighbouring column is caught.
        for (const Column &c : r.columns) {
            const QString expected = model[{r.table, c.name}];
            EXPECT_EQ(Db::Text(row.value(QString::fromLatin1(c.name))), expected) << r.table << "." << c.name;
        }
        // After a failure the rows and the model may disagree for good, and the remaining steps
        // would only repeat the first fault.
        if (HasFailure()) break;
    }
}
