// Booking in, the purchase order list and the printed order, on the stock
// benchmark's shape of data: units spread over the lines of purchase order 1.
//   Finish's database work for one unit against 1,000,000 units in 20,000 lines and
//   against 10,000 units, both in lines of the same size (200 lines) and in the same
//   20,000 lines, with a raw sqlite3 twin of the same statements run alternately on
//   the same file. Finish recounts the unit's line, so only lines of one size show
//   how it grows with the file;
//   the list of 10,000 pending orders (query alone and the window's refresh);
//   a 200-line order laid out and written as PDF, reads included.
#include "core/Currency.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "purchasing/BookIn.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POMainFrm.h"
#include "purchasing/ui/PurchaseOrderRpt.h"
#include "reports/ProgramPrinter.h"
#include "RawTwin.h"

#include "Tally.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 20000;

void populate(int units, int lines)
{
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                 "INSERT INTO stock_batch (Batch_Code, Status, Category, Manufacturer, Model_Name, Model_Specification, "
                 "PO_No, Multi_Item, Direct, Quantity_available, Allocated, Faulty) "
                 "SELECT i, 'Complete', 'CAT' || (i % 10), 'ACME', 'M' || i, 'SPEC', 1, 'FALSE', 'FALSE', 0, 0, 0 FROM n"),
             {lines});
    Db::Exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                 "INSERT INTO stock_items (Barcode_No, Serial_No, Batch_Code, Category, Manufacturer, Model_Name, "
                 "Specification, Status, Location, PO_No, Allocated, Quantity, Multi_Item, Condition, Entry_Date) "
                 "SELECT 'BC' || i, 'SN' || i, 1 + (i % ?), 'CAT', 'ACME', 'M' || (1 + (i % ?)), 'SPEC', 'In Stock', "
                 "'SHELF', 1, 'FALSE', 1, 'FALSE', 'NEW', '2026-01-01' FROM n"),
             {units, lines, lines});
    tx.commit();
    Db::Exec(QStringLiteral("ANALYZE"));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Purchasing::BookInEntry entry(int line, int serial)
{
    Purchasing::BookInEntry e;
    e.poNo = QStringLiteral("1");
    e.supplier = QStringLiteral("SUPP");
    e.user = QStringLiteral("bench");
    e.category = QStringLiteral("CAT");
    e.manufacturer = QStringLiteral("ACME");
    e.model = QStringLiteral("M%1").arg(line);
    e.specification = QStringLiteral("SPEC");
    e.condition = QStringLiteral("NEW");
    e.grade = QStringLiteral("A");
    e.serial = QStringLiteral("NEW%1").arg(serial);
    e.location = QStringLiteral("A1");
    e.cost = QStringLiteral("12.5");
    return e;
}

// The same statements through the sqlite3 C interface, prepared each time as the program does.
struct Raw {
    sqlite3 *db = nullptr;
    explicit Raw(const QString &path) { sqlite3_open(path.toUtf8().constData(), &db); sqlite3_busy_timeout(db, 5000); }
    ~Raw() { sqlite3_close(db); }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Runs one statement with text/int binds; returns whether it gave a row.
    bool run(const char *sql, std::initializer_list<QVariant> binds)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        int i = 1;
        for (const QVariant &b : binds) {
            if (b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i++, b.toLongLong());
            else {
                const QByteArray t = b.toString().toUtf8();
                sqlite3_bind_text(st, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        const bool row = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return row;
    }
    void book(int line, int serial)
    {
        const QString model = QStringLiteral("M%1").arg(line), sn = QStringLiteral("RAW%1").arg(serial);
        exec("BEGIN IMMEDIATE");
        run("SELECT 1 FROM stock_items WHERE Manufacturer = ? AND Model_Name = ? AND Serial_No = ? LIMIT 1",
            {QStringLiteral("ACME"), model, sn});
        run("SELECT id, Batch_Code FROM stock_batch WHERE Model_Specification = ? AND Manufacturer = ? AND Model_Name = ? "
            "AND Batch_Code IS NOT NULL AND IFNULL(Status, '') <> 'Deleted' AND PO_No = ? ORDER BY id LIMIT 1",
            {QStringLiteral("SPEC"), QStringLiteral("ACME"), model, 1});
        run("INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Status, Batch_Code, PO_No) "
            "SELECT 'CAT', 'ACME', ?, ?, 'In Stock', ?, 1 WHERE NOT EXISTS (SELECT 1 FROM stock_items WHERE "
            "Manufacturer = 'ACME' AND Model_Name = ? AND Serial_No = ?)",
            {model, sn, line, model, sn});
        const qint64 id = sqlite3_last_insert_rowid(db);
        const QString barcode = QStringLiteral("%1-%2").arg(line).arg(QString::number(id, 16).toUpper());
        run("UPDATE stock_items SET Barcode_No = ? WHERE id = ? AND NOT EXISTS (SELECT 1 FROM stock_items WHERE "
            "Barcode_No = ?) AND NOT EXISTS (SELECT 1 FROM released_items WHERE Barcode_No = ?)",
            {barcode, id, barcode, barcode});
        run("INSERT INTO barcode (Barcode) VALUES (?)", {barcode});
        run(RawTwin::kRecount.c_str(), {line, line});
        exec("COMMIT");
    }
};

struct FinishFigures {
    double program = 0, raw = 0;
};

FinishFigures finishOn(int units, int lines)
{
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    populate(units, lines);
    Raw raw(Db::DatabasePath());
    std::vector<double> p, r;
    for (int i = 0; i < 200; ++i) {
        const int line = 1 + (i * 97) % lines;
        QElapsedTimer t;
        t.start();
        Purchasing::BookUnit(entry(line, i), QString());
        p.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        raw.book(line, i);
        r.push_back(t.nsecsElapsed() / 1e6);
    }
    Db::CloseConnections();
    return {median(p), median(r)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Seams::install(nullptr);

    const FinishFigures sameLines = finishOn(10000, 10000 / (1000000 / kLines));
    const FinishFigures thinLines = finishOn(10000, kLines);
    const FinishFigures big = finishOn(1000000, kLines);
    std::printf("Finish, one unit, median: 1,000,000 units in %d lines %.2f ms (raw %.2f ms)\n", kLines, big.program,
                big.raw);
    std::printf("  10,000 units in lines of the same size: %.2f ms (raw %.2f ms); ratio %.2f (raw %.2f)\n",
                sameLines.program, sameLines.raw, big.program / sameLines.program, big.raw / sameLines.raw);
    std::printf("  10,000 units in %d lines: %.2f ms (raw %.2f ms); ratio %.2f (raw %.2f)\n", kLines,
                thinLines.program, thinLines.raw, big.program / thinLines.program, big.raw / thinLines.raw);

    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    {
        Db::TransactionGuard tx;
        Db::Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                                "INSERT INTO purchase_order (PO_Date, Supplier_No, Status, Net, Tax, Gross, Currency, "
                                "Delivery_Date) SELECT '2026-12-01 10:00:00', 'SUP' || (i % 50), CASE WHEN i % 6 = 0 "
                                "THEN 'Complete' ELSE 'Pending' END, '100', '17.5', '117.5', 'GBP', '2026-12-20' FROM n"));
        Db::Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                "INSERT INTO purchase_order_items (PO_No, Category, Manufacturer, Model_No, Specification, "
                                "Quantity, Unit_Price, Total_Price, Stock_Code) SELECT 1, 'LAPTOP', 'ACME', 'X' || i, "
                                "'A description of the line that wraps once or twice in its box', 2, '12.5', '25', "
                                "'SC' || i FROM n"));
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Status = 'Pending' WHERE PO_No = 1"));
        tx.commit();
    }
    const int pending = Db::Scalar(QStringLiteral("SELECT count(*) FROM purchase_order WHERE Status = 'Pending'")).toInt();
    std::vector<double> q, w, pdf;
    POMainFrm list;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        const auto rows = Purchasing::ListOrders(QStringLiteral("Pending"));
        q.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        list.RefreshList();
        w.push_back(t.nsecsElapsed() / 1e6);
    }
    const QString pdfPath = dir.filePath(QStringLiteral("po.pdf"));
    Reports::PrinterSetup setup;
    setup.pdfFile = pdfPath;
    Reports::ProgramPrinterScope printer(setup);
    int pages = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        const Reports::Document doc = Reports::Layout(*Purchasing::PurchaseOrderReport(1));
        Reports::WritePdf(doc, pdfPath);
        pdf.push_back(t.nsecsElapsed() / 1e6);
        pages = int(doc.pages.size());
    }
    std::printf("List of %d pending orders: query %.2f ms, window refresh %.2f ms (medians)\n", pending, median(q),
                median(w));
    std::printf("200-line order (%d pages) to PDF, reads included: %.2f ms (median)\n", pages, median(pdf));
    Db::CloseConnections();
    BenchBounds::Tally tally;
    tally.Ratio("Finish, 1,000,000 units, to its raw twin", big.program, big.raw, 3.0);
    // Finish recounts one line: against lines of one size it must not grow with the file.
    tally.Ratio("Finish, 1,000,000 units, to 10,000 in lines of one size", big.program, sameLines.program, 3.0);
    tally.Millis("pending list, window refresh", median(w), 15000);
    tally.Millis("200-line order to PDF", median(pdf), 4000);
    return tally.ExitCode();
}
