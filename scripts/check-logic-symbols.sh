#!/usr/bin/env bash
# The logic library runs without a screen: none of the symbols it needs may come from
# the window libraries. Usage: check-logic-symbols.sh <logic library> <window library>...
set -euo pipefail
logic="$1"
shift
needed="$(mktemp)"
offered="$(mktemp)"
trap 'rm -f "$needed" "$offered"' EXIT
nm --undefined-only "$logic" | awk '{print $NF}' | sort -u > "$needed"
for lib in "$@"; do nm -D --defined-only "$lib" | awk '{print $NF}'; done | sed 's/@.*//' | sort -u > "$offered"
found="$(comm -12 "$needed" "$offered")"
if [ -n "$found" ]; then
    echo "The logic library needs the window libraries for:"
    echo "$found" | c++filt
    exit 1
fi
