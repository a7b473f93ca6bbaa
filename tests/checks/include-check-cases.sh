#!/usr/bin/env bash
# Breaks a scratch copy of the sources one include at a time and expects the include
# check to fail on each, naming the file and the include; a few includes that are
# allowed must leave it passing. Usage: include-check-cases.sh <check script> <src folder>
set -u
# shellcheck source=source-cases.sh
source "$(dirname "$0")/source-cases.sh" "$@"

# file | line added to it | fails or passes
cases=(
    'sales/ui/SalesOrderTotals.cpp|#include <stock/ui/StockItemFrm.h>|fails'
    'sales/ui/SalesOrderTotals.cpp|#include "sales/ui/../../stock/ui/StockItemFrm.h"|fails'
    'sales/ui/SalesOrderTotals.cpp|  #  include   "../../stock/ui/StockItemFrm.h"|fails'
    'sales/ui/SalesOrderTotals.cpp|#include "mainwindow/ui/MainMenuFrm.h"|fails'
    'data/Dates.cpp|#include "../core/Outcome.h"|fails'
    'data/Dates.cpp|#include <core/Outcome.h>|fails'
    'core/ui/StockUiHooks.h|#include "stock/QuantityLine.h"|fails'
    'core/ui/Shell.cpp|#include "reports/Report.h"|fails'
    'core/Helpers.cpp|#include "sales/Allocation.h"|fails'
    'core/Helpers.cpp|#include "ui/Shell.h"|fails'
    'reports/Report.cpp|#include "stock/QuantityLine.h"|fails'
    'stock/QuantityLine.cpp|#include "core/ui/Shell.h"|fails'
    'stock/QuantityLine.cpp|#include "../reports/Report.h"|fails'
    'stock/QuantityLine.cpp|#include "sales/Allocation.h"|fails'
    'labels/ui/LabelsOpeners.cpp|#include "stock/ui/StockItemFrm.h"|fails'
    'labels/ui/LabelsOpeners.cpp|#include "data/Database.h"|fails'
    'despatch/ui/DespatchOpeners.cpp|#include "stock/ui/StockItemFrm.h"|fails'
    'stock/QuantityLine.cpp|#include "../../tests/support/WindowTest.h"|fails'
    'sales/ui/SalesOrderTotals.cpp|#include <stock/QuantityLine.h>|passes'
    'sales/Allocation.cpp|#include "../stock/QuantityLine.h"|passes'
    'stock/ui/StockItemFrm.cpp|#include "reports/Report.h"|passes'
    'core/ui/Shell.cpp|#include "../Outcome.h"|passes'
)
check_source_cases "${cases[@]}"

# A folder the order of the parts does not know.
mkdir "$src/newpart"
echo '#include "data/Database.h"' > "$src/newpart/Thing.cpp"
if out="$(bash "$check" "$src")" || ! grep -q '^newpart: ' <<< "$out"; then
    echo "a part missing from the order was not named"
    failures=$((failures + 1))
fi

echo "$failures of $((${#cases[@]} + 1)) cases wrong"
[[ $failures -eq 0 ]]
