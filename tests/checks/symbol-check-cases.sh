#!/usr/bin/env bash
# Adds to a scratch copy of the logic library a logic file that declares a function of
# the window library itself and calls it (it compiles and links into the program), and
# expects the symbol check to fail naming that function; the unchanged copy passes.
# Usage: symbol-check-cases.sh <check script> <compiler> <logic library> <window library>
set -u
check="$1" cxx="$2" logic="$3" windows="$4"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

if ! out="$(bash "$check" "$logic" "$windows")"; then
    echo "the unchanged logic library fails already:"
    echo "$out"
    exit 1
fi

# what the logic file declares and calls | the name the check must print
cases=(
    'class QString; void SetStatusText(const QString &text); void Tell(const QString &t) { SetStatusText(t); }|SetStatusText(QString const&)'
    'class Shell { public: static Shell *Current(); }; bool Shown() { return Shell::Current() != nullptr; }|Shell::Current()'
)
for i in "${!cases[@]}"; do
    IFS='|' read -r code name <<< "${cases[$i]}"
    echo "$code" > "$scratch/case$i.cpp"
    if ! "$cxx" -std=c++20 -c "$scratch/case$i.cpp" -o "$scratch/case$i.o"; then
        echo "case $i does not compile"
        failures=$((failures + 1))
        continue
    fi
    cp "$logic" "$scratch/logic.a"
    ar r "$scratch/logic.a" "$scratch/case$i.o" 2> /dev/null
    if out="$(bash "$check" "$scratch/logic.a" "$windows")" || ! grep -qxF "$name" <<< "$out"; then
        echo "not caught: $code"
        echo "$out"
        failures=$((failures + 1))
    fi
done
echo "$failures of ${#cases[@]} cases wrong"
[[ $failures -eq 0 ]]
