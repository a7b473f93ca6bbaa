#pragma once
// The stock benchmarks' database: 1,000,000 units (or as many as asked) in 20,000 serialised lines.
#include "data/Database.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace StockBench {

// Copies a file for a timed run, the copy flushed to the disk before it is used: the first
// commit on a copy still in the page cache waits for all of it to be written out (260-300 ms
// for the 1,000,000-unit file), inside the time.
inline void copyOnDisk(const QString &from, const QString &to)
{
    if (!QFile::copy(from, to)) throw std::runtime_error("the file could not be copied");
    const int fd = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
    const bool flushed = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!flushed) throw std::runtime_error("the copy could not be flushed");
}

constexpr int kUnits = 1000000;
constexpr int kLines = 20000;
constexpr int kBigLine = 1;         // holds the first 5,000 units
constexpr int kBigLineUnits = 5000;
constexpr int kCategoryLast = 4021; // lines 2..4021 form the category "BIG" (about 200,000 units)

inline void fill(int units)
{
    const Db::UnitWriteScope fixture; // bench rows put units anywhere
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO stock_batch (Batch_Code, Status, Category, Manufacturer, Model_Name, Model_Specification, PO_No, "
        "Multi_Item, Quantity_available, Allocated, Faulty) "
        "SELECT i, 'Complete', CASE WHEN i BETWEEN 2 AND ? THEN 'BIG' ELSE 'CAT' || (i % 10) END, 'ACME', 'M' || i, "
        "'SPEC', 1, 'FALSE', 0, 0, 0 FROM n"),
             {kLines, kCategoryLast});
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO stock_items (Barcode_No, Serial_No, Batch_Code, Category, Manufacturer, Model_Name, Specification, "
        "Status, Location, Engineer, Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Unit_Price, Grade, "
        "Condition, Allocated, Quantity, Multi_Item, Stock_Code, Entry_Date) "
        "SELECT 'BC' || i, 'SN' || i, CASE WHEN i <= ? THEN ? ELSE 2 + ((i - ? - 1) % (? - 1)) END, 'LAPTOP', 'ACME', "
        "'QX9', 'SPEC', 'In Stock', 'SHELF', 'eng', 'FALSE', 'ok', 1, 'SUPP', '10', '4', 'A', "
        "CASE WHEN i % 17 = 0 THEN 'FAULTY' ELSE 'NEW' END, CASE WHEN i % 23 = 0 THEN 'TRUE' ELSE 'FALSE' END, 1, "
        "'FALSE', 'SC' || i, '2026-01-01T00:00:00' FROM n"),
             {units, kBigLineUnits, kBigLine, kBigLineUnits, kLines});
    tx.commit();
    Db::Exec(QStringLiteral("ANALYZE"));
}

// Fills the open file. Making a million units takes minutes on a slow disk: where
// OSTREVAN_BENCH_FILES names a folder, the file made once is kept there and copied in
// on the next run.
inline void populate(int units = kUnits)
{
    const QString folder = qEnvironmentVariable("OSTREVAN_BENCH_FILES");
    if (folder.isEmpty()) return fill(units);
    const QString kept = QDir(folder).filePath(QStringLiteral("stock-%1.db").arg(units));
    const QString path = Db::DatabasePath();
    if (!QFile::exists(kept)) {
        fill(units);
        Db::CloseConnections();
        QFile::copy(path, kept);
    } else {
        Db::CloseConnections();
        QFile::remove(path);
        copyOnDisk(kept, path);
    }
    Db::SetDBConnection();
}

} // namespace StockBench
