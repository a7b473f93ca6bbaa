#!/usr/bin/env bash
# The parts of the program depend downwards only. Fails, naming each file and include,
# when
#  - a logic file (src/<part>/, not ui/) includes a window header (any */ui/ header),
#  - a window file includes another part's window header, other than the shared
#    layers core/ui and reports/ui; only a part's registration files (*Openers.h,
#    *Openers.cpp) may, as they hand its windows to the others,
#  - anything outside the main window's part includes one of its window headers
#    (windows reach the main window through core/ui/Shell.h),
#  - data/ includes core/ (data lies below core).
set -u
SRC="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
cd "$SRC" || exit 2
status=0
fail()
{
    echo "$1: $2"
    status=1
}

while IFS= read -r line; do
    file="${line%%:*}"
    file="${file#./}"
    [[ "$file" == */* ]] || continue
    part="${file%%/*}"
    rest="${file#*/}"
    name="${file##*/}"
    inc="${line#*\"}"
    inc="${inc%%\"*}"
    incpart="${inc%%/*}"
    case "$inc" in */*) ;; *) continue ;; esac
    if [[ "$inc" == mainwindow/ui/* && "$part" != mainwindow ]]; then
        fail "$file" "$inc (only core/ui/Shell.h and the openers reach the main window)"
    elif [[ "$part" == data && "$incpart" == core ]]; then
        fail "$file" "$inc (data lies below core)"
    elif [[ "$rest" != ui/* ]]; then
        [[ "$inc" == */ui/* ]] && fail "$file" "$inc (logic includes a window header)"
    elif [[ "$inc" == */ui/* && "$incpart" != "$part" && "$incpart" != core && "$incpart" != reports ]]; then
        [[ "$name" == *Openers.h || "$name" == *Openers.cpp ]] ||
            fail "$file" "$inc (another part's window header outside its openers)"
    fi
done < <(grep -rE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . | sort)
exit $status
