#!/usr/bin/env bash
# The logic library runs without a screen: none of the symbols it needs from outside
# itself may be defined by the window library or by the libraries only the windows use
# (Qt Gui, Widgets, PrintSupport, zint). A logic file that declares a window function
# itself and calls it compiles, and is caught here.
# Usage: check-logic-symbols.sh <logic library> <window library or shared library>...
set -euo pipefail
logic="$1"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Symbol names of nm's lines "[address] type name"; archives add member headers.
names() { awk 'NF >= 2 && $(NF-1) ~ /^[A-Za-z]$/ {print $NF}' | sed 's/@.*//' | sort -u; }

nm --undefined-only "$logic" | names > "$work/undefined"
nm --defined-only "$logic" | names > "$work/own"
comm -23 "$work/undefined" "$work/own" > "$work/needed"
for lib in "$@"; do
    case "$lib" in
    *.a) nm --defined-only "$lib" ;;
    *) nm -D --defined-only "$lib" ;;
    esac
done | names > "$work/offered"
found="$(comm -12 "$work/needed" "$work/offered")"
if [ -n "$found" ]; then
    echo "The logic library needs the window libraries for:"
    echo "$found" | c++filt
    exit 1
fi
