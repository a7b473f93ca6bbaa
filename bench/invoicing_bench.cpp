// Invoice window timings on 100,000 invoices, each with its order, of 1,000 customers:
// the list filled and shown, a bare fill of the same cells for comparison, the whole
// load of the window and the customer filter of one customer.
#include "core/Currency.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "invoicing/Invoicing.h"
#include "invoicing/ui/InvoiceFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "Bounds.h"
#include "data/ProcessMemory.h"
#include <memory>

namespace {

constexpr int Invoices = 100000;
constexpr int Customers = 1000;

// Also marks that the data exists: every benchmark calls seed, and only the first call does the
// work. Being global, the folder outlives all the benchmarks and goes after main has closed the
// connections.
std::unique_ptr<QTemporaryDir> g_dir;

void seed()
{
    if (g_dir) return;
    g_dir = std::make_unique<QTemporaryDir>();
    Db::SetDataFolder(g_dir->path());
    Db::SetDBConnection();
    // One transaction covers all 201,000 inserts; without it each insert would be a commit of its
    // own.
    Db::TransactionGuard tx;
    QSqlQuery order(Db::ControlCN()), invoice(Db::ControlCN()), contact(Db::ControlCN());
    // Each statement is prepared once and run many times. Values are bound by position, and after
    // exec the next addBindValue starts again at the first placeholder, so the calls must keep the
    // column order.
    order.prepare(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Gross, Net, Tax, Sales_Person) "
                                 "VALUES (?, ?, ?, ?, ?, 'ann')"));
    invoice.prepare(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No, Customer_No, Company_Name, "
                                   "Invoice_Date, Status) VALUES (?, ?, ?, ?, ?, 'Complete')"));
    contact.prepare(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status) VALUES (?, ?, ?, 'Customer')"));
    for (int c = 0; c < Customers; ++c) {
        // Pads the number to four digits: 42 gives CUS0042, the account that the filter benchmark
        // looks up.
        const QString account = QStringLiteral("CUS%1").arg(c, 4, 10, QLatin1Char('0'));
        contact.addBindValue(account + QStringLiteral("CUSTOMER"));
        contact.addBindValue(account);
        contact.addBindValue(QStringLiteral("Customer %1 Ltd").arg(c));
        contact.exec();
    }
    const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
    for (int i = 1; i <= Invoices; ++i) {
        // The remainder deals the invoices round the customers, 100 to each; invoice 1000 goes to
        // CUS0000.
        const QString account = QStringLiteral("CUS%1").arg(i % Customers, 4, 10, QLatin1Char('0'));
        // Gives varied amounts that stay below a raw value of 50,000,000: invoice 1 gets 13,705
        // and invoice 4000, whose product is 54,820,000, gets 4,820,000.
        const Currency gross = Currency::fromRaw(int64_t(i) * 13705 % 50000000);
        order.addBindValue(i);
        order.addBindValue(account);
        order.addBindValue(gross.toDbText());
        order.addBindValue(gross.toDbText());
        order.addBindValue(QStringLiteral("0"));
        order.exec();
        invoice.addBindValue(i);
        invoice.addBindValue(i);
        invoice.addBindValue(account);
        invoice.addBindValue(QStringLiteral("Customer %1 Ltd").arg(i % Customers));
        // Invoices are 15 minutes apart, so invoice 4 is dated 10:00 on 1 January 2020.
        invoice.addBindValue(start.addSecs(qint64(i) * 900).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        invoice.exec();
    }
    tx.commit();
    OstrevanBas::GetContacts();
    OstrevanBas::IsAdmin = true;
}

void BM_SetInvList(benchmark::State &state)
{
    seed();
    InvoiceFrm form;
    form.show();
    for (auto _ : state) {
        form.SetInvList();
        // Runs the pending events inside the timed loop, so that the repainting caused by the fill
        // is counted too.
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = form.InvoiceGrd->rowCount();
}

// The same statement read and put into a plain grid, nothing formatted.
void BM_BareFill(benchmark::State &state)
{
    seed();
    QTableWidget grid;
    grid.resize(900, 500);
    grid.show();
    for (auto _ : state) {
        // Deletes the items of the previous pass, which the grid has owned since setItem.
        grid.setRowCount(0);
        QSqlQuery q = Invoicing::InvoiceList();
        const int cols = q.record().count();
        // The number of rows is known only after reading to the end, so the cells are first
        // gathered in one flat list, row after row. With 8 columns, row 2 column 3 would be at 2 *
        // 8 + 3 = 19.
        QList<QTableWidgetItem *> items;
        while (q.next())
            for (int c = 0; c < cols; ++c) items.append(new QTableWidgetItem(q.value(c).toString()));
        grid.setColumnCount(cols);
        const int rows = int(items.size() / cols);
        grid.setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) grid.setItem(r, c, items.at(r * cols + c));
        QCoreApplication::processEvents();
    }
}

void BM_WholeLoad(benchmark::State &state)
{
    seed();
    for (auto _ : state) {
        // The form is built and destroyed within each pass, so both are part of the time.
        InvoiceFrm form;
        form.show();
        QCoreApplication::processEvents();
    }
}

void BM_CustomerFilter(benchmark::State &state)
{
    seed();
    InvoiceFrm form;
    form.show();
    const int index = form.cboCustomer->findText(QStringLiteral("CUS0042"));
    form.cboCustomer->setCurrentIndex(index);
    for (auto _ : state) {
        // The handler is called directly because the index is already set: selecting the same
        // index again would not make the combo box signal a change.
        form.cboCustomer_Click(index);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = form.InvoiceGrd->rowCount();
}

} // namespace

BENCHMARK(BM_SetInvList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareFill)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WholeLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CustomerFilter)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    // Qt reads the platform when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    using namespace BenchBounds;
    // The two BM_LoadParts names end in the argument given to Arg. That benchmark is registered
    // further down, but registration happens during static initialisation, before main runs.
    const int code = RunBounded(argc, argv,
                                {Ratio("BM_SetInvList", "BM_BareFill", 3.0), Millis("BM_WholeLoad", 15000),
                                 Millis("BM_CustomerFilter", 1000), Millis("BM_LoadParts/0", 2000),
                                 Millis("BM_LoadParts/1", 2000)});
    Db::CloseConnections();
    return code;
}

namespace {
void BM_LoadParts(benchmark::State &state)
{
    seed();
    for (auto _ : state) {
        // Argument 0 times the account list and 1 the company names. DoNotOptimize keeps the
        // compiler from dropping a result that nothing else uses.
        if (state.range(0) == 0) benchmark::DoNotOptimize(Invoicing::InvoiceAccounts());
        else benchmark::DoNotOptimize(Invoicing::FillCompanyNames(OstrevanBas::ContactList));
    }
}
} // namespace
BENCHMARK(BM_LoadParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
