// The sales order window on 50,000 orders (10,000 pending) and 1,000,000 units in 20,000
// lines: the pending list, the searches, opening a 500-line order, adding a unit of a
// 5,000-unit line to it, and Recalculate.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "sales/Allocation.h"
#include "sales/ui/SalesOrderFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "Bounds.h"
#include "data/ProcessMemory.h"

namespace {

constexpr int kUnits = 1000000;
constexpr int kLines = 20000;
// The order's units follow directly after the big line's, so populate can pick them out by range
// alone: above 5000 and up to 5000 + 500.
constexpr int kBigLineUnits = 5000; // line 1 holds units BC1..BC5000
constexpr int kOrders = 50000;
constexpr int kPending = 10000;     // orders 1..10000
constexpr int kOrderLines = 500;    // order 1 holds units BC5001..BC5500

SalesOrderFrm *g_window = nullptr;

// Fills the new database in one transaction. Each insert draws its numbers from a recursive query,
// so the rows are the same in each run and the searches below find known counts.
void populate()
{
    const Db::UnitWriteScope fixture; // bench rows put units anywhere
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO stock_batch (Batch_Code, Status, Category, Manufacturer, Model_Name, PO_No, Multi_Item, Direct, "
        "Quantity_available, Allocated, Faulty, Sales_Price) "
        "SELECT i, 'Complete', 'CAT' || (i % 10), 'ACME', 'M' || i, 1, 'FALSE', 'FALSE', 0, 0, 0, '5' FROM n"),
             {kLines});
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO stock_items (Barcode_No, Serial_No, Batch_Code, Category, Manufacturer, Model_Name, Specification, "
        "Status, Location, Supplier_No, Sales_Price, Unit_Price, Grade, Condition, Allocated, Quantity, Multi_Item, "
        "Sales_Order_No) "
        "SELECT 'BC' || i, 'SN' || i, CASE WHEN i <= ? THEN 1 ELSE 2 + (i % (? - 1)) END, 'LAPTOP', 'ACME', 'QX9', 'SPEC', "
        "'In Stock', 'SHELF', 'SUPP', '10', '4', 'A', 'NEW', "
        "CASE WHEN i > ? AND i <= ? THEN 'TRUE' ELSE 'FALSE' END, 1, 'FALSE', "
        "CASE WHEN i > ? AND i <= ? THEN 1 ELSE NULL END FROM n"),
             {kUnits, kBigLineUnits, kLines, kBigLineUnits, kBigLineUnits + kOrderLines, kBigLineUnits,
              kBigLineUnits + kOrderLines});
    // No Sales_Order_No is given: the units marked with order 1, and openOrder, count on the first
    // row getting number 1. Customers run from C0 to C4999, ten orders each; C1234 has orders
    // 1234, 6234 and so on to 46234, the first two of them pending.
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO sales_order (Order_Date, Sales_Person, Status, Customer_No, Gross, Payment_Type, Tax_Code, CarrTax_Code) "
        "SELECT '2026-12-01 10:00:00', CASE WHEN i % 4 = 0 THEN 'bob' ELSE 'ann' END, "
        "CASE WHEN i <= ? THEN 'Pending' ELSE 'Uploaded' END, 'C' || (i % 5000), '117.5', 'Cash', 'T1', 'T1' FROM n"),
             {kOrders, kPending});
    // Starts at 0 to match i % 5000 in the orders, so each order's customer has a contact.
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
        "INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Email) "
        "SELECT 'C' || i || 'CUSTOMER', 'C' || i, 'Customer ' || i, 'Customer', 'c' || i || '@mail.example' FROM n"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', 'T1', '17.5'), "
                            "('Payment', 'Cash', '')"));
    tx.commit();
    // Gathers the query planner's statistics once the tables are full, so that its plans rest on
    // these row counts.
    Db::Exec(QStringLiteral("ANALYZE"));
}

// The window's tabs own their controls; the benchmark finds them as a user's script would.
template <typename T> T *control(const char *name)
{
    T *c = g_window->findChild<T *>(QString::fromLatin1(name));
    // A renamed control, or one of another type, ends the run here instead of giving the caller a
    // null pointer.
    if (!c) qFatal("no control %s", name);
    return c;
}

void BM_SetSOListAll(benchmark::State &state)
{
    control<QComboBox>("cboSalesPerson")->setEditText(QStringLiteral("ALL"));
    for (auto _ : state) g_window->SetSOList();
}

// The benchmarks share one window, so all three controls are set anew before the timing; only the
// click is timed.
void search(benchmark::State &state, const QString &field, const QString &op, const QString &condition)
{
    control<QComboBox>("CboFieldName")->setCurrentText(field);
    control<QComboBox>("CboOperator")->setCurrentText(op);
    control<QLineEdit>("txtCondition")->setText(condition);
    for (auto _ : state) g_window->CmdSearch_Click();
}
// C12 occurs in 111 of the seeded account numbers (C12, C120 to C129, C1200 to C1299), which have
// 1,110 orders between them.
void BM_SearchCustomerLike(benchmark::State &s) { search(s, QStringLiteral("Customer No"), QStringLiteral("LIKE"), QStringLiteral("C12")); }
void BM_SearchCustomerEquals(benchmark::State &s) { search(s, QStringLiteral("Customer No"), QStringLiteral("="), QStringLiteral("C1234")); }
void BM_SearchEmailLike(benchmark::State &s) { search(s, QStringLiteral("Email"), QStringLiteral("LIKE"), QStringLiteral("c12")); }

void openOrder()
{
    g_window->currentSONum = 1;
    g_window->CallSOView();
}

void BM_Open500LineOrder(benchmark::State &state)
{
    for (auto _ : state) openOrder();
}

void BM_AddUnitToOrder(benchmark::State &state)
{
    openOrder();
    int next = 1;
    for (auto _ : state) {
        const QString barcode = QStringLiteral("BC%1").arg(next++);
        const auto r = Sales::AllocateUnit(1, barcode, std::nullopt, std::nullopt, g_window->Charges());
        g_window->SetSOItems();
        g_window->AddItemValues();
        state.PauseTiming();
        if (!r.ok()) state.SkipWithError("allocation refused");
        {
            const Db::UnitWriteScope fixture;
            Db::Exec(QStringLiteral("UPDATE stock_items SET Allocated = 'FALSE', Sales_Order_No = NULL WHERE Barcode_No = ?"),
                     {barcode});
        }
        state.ResumeTiming();
    }
}

void BM_Recalculate(benchmark::State &state)
{
    openOrder();
    for (auto _ : state) g_window->cbtRecalc_Click();
}

// The names registered here must match the strings given to Millis in main.
BENCHMARK(BM_SetSOListAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCustomerLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCustomerEquals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEmailLike)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open500LineOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddUnitToOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recalculate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    // Qt reads the platform when the application object is made, so this has to come before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    populate();
    OstrevanBas::GetTaxCodes();
    OstrevanBas::GetPaymentTypes();
    OstrevanBas::GetContacts();
    // No sign-in takes place here, so the user and the rights are set by hand.
    OstrevanBas::CurrentUser = QStringLiteral("ann");
    OstrevanBas::IsAdmin = true;
    OstrevanBas::CanSell = true;
    g_window = new SalesOrderFrm();
    g_window->resize(1200, 800);
    g_window->show();
    using namespace BenchBounds;
    const int code = RunBounded(argc, argv,
                                {Millis("BM_SetSOListAll", 3000), Millis("BM_SearchCustomerLike", 500),
                                 Millis("BM_SearchCustomerEquals", 500), Millis("BM_SearchEmailLike", 500),
                                 Millis("BM_Open500LineOrder", 500), Millis("BM_AddUnitToOrder", 1000),
                                 Millis("BM_Recalculate", 200)});
    // Widgets must be gone before the QApplication, which is destroyed when main returns.
    delete g_window;
    Db::CloseConnections();
    return code;
}
