#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite headless: each test
# on its own through ctest, then each test program once whole in its own order and
# once shuffled, so no test depends on another having run before it.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh" -DOSTREVAN_WARNINGS_AS_ERRORS=ON
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-$ROOT/build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
status=0
for program in tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    for order in whole shuffled; do
        flags=""
        [ "$order" = shuffled ] && flags="--gtest_shuffle"
        log="$program.$order.log"
        if ! timeout 900 "$program" $flags --gtest_brief=1 > "$log" 2>&1; then
            echo "FAILED: $program $flags (see $log)"
            tail -n 40 "$log"
            status=1
        fi
    done
done
exit $status
