#!/usr/bin/env bash
# Installs what is needed, builds (the benchmarks too, so they keep up with the code;
# they are not run), and runs the whole test suite headless: each test on its own
# through ctest, then each test program once whole in its own order and once shuffled,
# so no test depends on another having run before it; then each program once more, built
# under the sanitizers (scripts/test-sanitizers.sh). Ends with one line that counts what
# ran and what passed.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
# Line tables are all of the debug information a test run uses (a failure's stack still
# names its lines); the whole of it costs a sixth of the build.
# On a CI runner (CI set) each run starts from a clean clone, where compiling through the
# compiler cache only costs time.
ccache=ON
if [ -n "${CI:-}" ]; then ccache=OFF; fi
bash "$ROOT/scripts/build.sh" -DOSTREVAN_WARNINGS_AS_ERRORS=ON -DOSTREVAN_BUILD_BENCH=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DOSTREVAN_CCACHE=$ccache"
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-$ROOT/build}"

# The limits on a test and on a program's run only end one that hangs: with three busy
# loops a core beside the run, the longest test took 205 s and the longest program 214 s.
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 1200 2>&1 | tee ctest.log || status=1
# ctest's summary: "NN% tests passed, F tests failed out of T".
summary="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' ctest.log | tail -n 1 || true)"
if [[ "$summary" =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    ctestFailed="${BASH_REMATCH[1]}"
    ctestPassed=$((BASH_REMATCH[2] - ctestFailed))
else
    ctestFailed=1 ctestPassed=0
    status=1
fi

# Each program whole and shuffled, as many runs at once as there are cores (ctest above
# runs the programs' tests side by side too), counted afterwards in a fixed order.
runs=() programs=0
for program in tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    programs=$((programs + 1))
    runs+=("$program whole" "$program shuffled")
done
rm -f tests/test_*.whole.rc tests/test_*.shuffled.rc
for run in "${runs[@]}"; do
    read -r program order <<< "$run"
    flags=()
    if [ "$order" = shuffled ]; then
        # A seed of our own, printed, so that an order that fails can be replayed.
        seed=$((RANDOM % 99999 + 1))
        flags=(--gtest_shuffle --gtest_random_seed="$seed")
        echo "$program shuffled: --gtest_shuffle --gtest_random_seed=$seed"
        echo "seed: --gtest_random_seed=$seed" > "$program.$order.seed"
    fi
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
    # The status is caught, not left to set -e, so that a failing program writes it too.
    (rc=0; timeout 1800 "$program" "${flags[@]}" --gtest_brief=1 > "$program.$order.log" 2>&1 || rc=$?
        echo "$rc" > "$program.$order.rc") &
done
wait

runsPassed=0 runsFailed=0
for run in "${runs[@]}"; do
    read -r program order <<< "$run"
    log="$program.$order.log"
    seed=""
    if [ -f "$program.$order.seed" ]; then
        seed="$(cat "$program.$order.seed")"
        { echo "$seed"; cat "$log"; } > "$log.new" && mv "$log.new" "$log"
        rm -f "$program.$order.seed"
    fi
    rc="$(cat "$program.$order.rc" 2>/dev/null || echo none)"
    if [ "$rc" = 0 ]; then
        runsPassed=$((runsPassed + 1))
    else
        echo "FAILED: $program $order${seed:+ ($seed)}, exit $rc (see $log)"
        tail -n 40 "$log"
        runsFailed=$((runsFailed + 1))
        status=1
    fi
done

# Each program once more under the sanitizers; its closing line counts into ours, and
# one that did not get as far as its closing line counts as a failed run.
sanitized="$PWD/sanitizers.log"
bash "$ROOT/scripts/test-sanitizers.sh" 2>&1 | tee "$sanitized" || status=1
if [[ "$(tail -n 1 "$sanitized")" =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    asanPassed="${BASH_REMATCH[1]}" asanFailed="${BASH_REMATCH[2]}"
else
    asanPassed=0 asanFailed=1
    status=1
fi

echo "Ran: $ctestPassed of $((ctestPassed + ctestFailed)) ctest tests passed; $runsPassed of" \
    "$((runsPassed + runsFailed)) runs of $programs test programs, whole and shuffled, passed;" \
    "$asanPassed of $((asanPassed + asanFailed)) runs under the sanitizers passed; benchmarks built, not run."
# The closing line, alone: what ran, passed and failed, counted together.
echo "$((ctestPassed + runsPassed + asanPassed)) passed, $((ctestFailed + runsFailed + asanFailed)) failed"
exit $status
