#!/usr/bin/env bash
# Builds the tests again under the address and undefined-behaviour sanitizers (into
# build-asan/, or $ASAN_BUILD_DIR; no benchmarks) and runs each test program once, whole,
# a few at a time ($ASAN_JOBS). A bad read or write, a leak or undefined behaviour ends
# the program with an error. Leaks inside the system's libraries are suppressed by name
# in tests/lsan.supp, never one of ours. Ends with one line, "N passed, N failed", a
# count for each program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
asanDir="${ASAN_BUILD_DIR:-$ROOT/build-asan}"
# Without the compiler cache: this tree is built once for each checkout and then only
# again in part, and with the cache empty it builds through it in 14 min on two cores
# against 11 without.
BUILD_DIR="$asanDir" bash "$ROOT/scripts/build.sh" -DOSTREVAN_SANITIZE=ON -DOSTREVAN_BUILD_BENCH=OFF -DOSTREVAN_CCACHE=OFF
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
cd "$asanDir"

programs=()
for program in tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] && programs+=("$program")
done
# The largest first, so that the longest run does not start last.
mapfile -t programs < <(ls -S "${programs[@]}")
rm -f tests/test_*.asan.rc
for program in "${programs[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "${ASAN_JOBS:-4}" ]; do wait -n || true; done
    # The status is caught, not left to set -e, so that a failing program writes it too.
    # The limit only ends a program that hangs: unoptimised and instrumented, a program runs
    # several times as long as in the plain build, and longer again on a loaded machine.
    (rc=0; timeout 3600 "$program" --gtest_brief=1 > "$program.asan.log" 2>&1 || rc=$?
        echo "$rc" > "$program.asan.rc") &
done
wait

passed=0 failed=0
for program in "${programs[@]}"; do
    rc="$(cat "$program.asan.rc" 2>/dev/null || echo none)"
    if [ "$rc" = 0 ]; then
        passed=$((passed + 1))
    else
        echo "FAILED under the sanitizers: $program, exit $rc (see $asanDir/$program.asan.log)"
        tail -n 60 "$program.asan.log"
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
