#!/usr/bin/env bash
# Adds one statement at a time to a scratch copy of the sources and expects the unit
# write check to fail on each that changes a unit's order, despatch, price or place
# outside the unit place, naming the file; statements that may stand there must leave
# it passing. Usage: unit-write-check-cases.sh <check script> <src folder>
set -u
# shellcheck source=source-cases.sh
source "$(dirname "$0")/source-cases.sh" "$@"

# file | statement added to it | fails or passes
cases=(
    'sales/SalesOrders.cpp|void f() { Db::Exec(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE id = ?"), {}); }|fails'
    'sales/SalesOrders.cpp|void f() { Db::Exec(QStringLiteral("update Stock_Items set sales_order_no = null where id = 1")); }|fails'
    'despatch/Completion.cpp|void f() { Db::Run(QStringLiteral("UPDATE stock_items SET Despatch_No = ? ") + QStringLiteral("WHERE id = ?"), {}); }|fails'
    'despatch/Completion.cpp|void f() { Db::Run(QStringLiteral("UPDATE stock_items SET Notes = ?, ") + x + QStringLiteral("Status = ? WHERE id = ?")); }|fails'
    'returns/Disposals.cpp|void f() { Db::Exec(QStringLiteral("UPDATE %1 SET Allocated = ? WHERE id = ?").arg(QLatin1String("released_items"))); }|fails'
    'returns/Disposals.cpp|void f() { Db::Exec(QStringLiteral("UPDATE released_items SET Location = '"'"'SUPPLIER'"'"' WHERE id = ?")); }|fails'
    'returns/Returns.cpp|void f() { Db::Exec(QStringLiteral("UPDATE released_items SET Return_No = ? WHERE Barcode_No = ?")); }|fails'
    'stock/StockItemEdit.cpp|void f() { Db::Run(QStringLiteral("DELETE FROM stock_items WHERE Batch_Code = ?")); }|fails'
    'stock/CreditReturns.cpp|void f() { Db::Run(QStringLiteral("INSERT INTO released_items (id) VALUES (1)")); }|fails'
    'sales/Allocation.cpp|void f() { Db::InsertWhere(QStringLiteral("stock_items"), cols, QString(), {}, db); }|fails'
    'sales/Allocation.cpp|void f() { Db::Exec(Db::InsertStatement(QStringLiteral("released_items"), cols), vals); }|fails'
    'stock/CreditReturns.cpp|void f() { Quiet::ReturnItem(barcode, db); }|fails'
    'despatch/HandOver.cpp|void f() { Stock::Quiet::ReleaseStockItem(b, true, db); }|fails'
    'returns/Credits.cpp|void f() { Stock::ReleaseStockItemWhere(b, true, c, {}, db); }|fails'
    'sales/SalesOrders.cpp|void f() { Db::Run(QStringLiteral("REPLACE INTO released_items (id) VALUES (1)")); }|fails'
    'despatch/Completion.cpp|void f() { Db::Run(QStringLiteral("INSERT OR REPLACE INTO main.stock_items (id) VALUES (1)")); }|fails'
    'returns/Disposals.cpp|void f() { Db::Run(QStringLiteral("UPDATE OR REPLACE \"released_items\" SET Location = '"'"'SUPPLIER'"'"' WHERE id = ?")); }|fails'
    'returns/Returns.cpp|void f() { Db::Run(QStringLiteral("UPDATE main.stock_items SET Location = '"'"'SUPPLIER'"'"' WHERE id = ?")); }|fails'
    'stock/StockItemEdit.cpp|void f() { Db::Run(QStringLiteral("DELETE FROM main.\"stock_items\" WHERE id = ?")); }|fails'
    'sales/SalesOrders.cpp|void f() { Db::Run(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE id = ?")); }|fails'
    'stock/StockItemEdit.cpp|void f() { Db::Run(QStringLiteral("UPDATE OR REPLACE stock_items SET Barcode_No = ? WHERE id = ?")); }|fails'
    'stock/UnitAdd.cpp|void f() { Db::Run(QStringLiteral("INSERT OR REPLACE INTO stock_items (id) VALUES (1)")); }|fails'
    'sales/SalesOrders.cpp|void f() { Db::Exec(QStringLiteral("UPDATE stock_items SET Specification = ? WHERE id = ?")); }|passes'
    'sales/SalesOrders.cpp|void f() { Db::Exec(QStringLiteral("UPDATE stock_batch SET Sales_Price = ? WHERE id = ?")); }|passes'
    'sales/SalesOrders.cpp|void f() { Db::Run(QStringLiteral("INSERT OR REPLACE INTO stock_batch (id) VALUES (1)")); }|passes'
    'stock/StockItemEdit.cpp|void f() { Db::Exec(QStringLiteral("UPDATE stock_items SET Location = ? WHERE id = ?")); }|passes'
    'stock/UnitAdd.cpp|void f() { Db::InsertWhere(QStringLiteral("stock_items"), cols, QString(), {}, db); }|passes'
    'sales/SalesOrders.cpp|// UPDATE stock_items SET Sales_Price = ? in a comment|passes'
    'stock/unitplace/Returns.cpp|void f() { Db::Run(QStringLiteral("DELETE FROM stock_items WHERE id = ?")); }|passes'
)
check_source_cases "${cases[@]}"

echo "$failures of ${#cases[@]} cases wrong"
[[ $failures -eq 0 ]]
