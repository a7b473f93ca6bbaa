#!/usr/bin/env bash
# The parts of the program depend downwards only. Every #include, in either form, is
# read as the compiler finds it (beside the including file first for "...", then from
# src/) and normalised, so that "../" or "a/ui/../../b/" name the header they reach.
# Fails, naming each file and include, when
#  - a logic file (src/<part>/, not ui/) includes a header of a later part in
#    LOGIC_ORDER, or any window-side header (a ui/ folder or the report layer),
#  - core/ or core/ui/ includes any subsystem, or data/ anything but data/,
#  - the report layer includes any subsystem,
#  - a window file includes another part's window header (windows meet through the
#    shared layers core/ui and reports),
#  - a registration file (*Openers.*) reads the database (data/): it registers words
#    and entries only,
#  - a folder of src/ is missing from LOGIC_ORDER, or an include leaves src/.
# Usage: check-includes.sh [src folder]
set -u

# The logic parts, lowest first: each may include its own headers and those of the
# parts before it. The data layer, then the core, then the subsystems in the order
# their logic builds on one another. The report layer paints: it sits with the windows.
LOGIC_ORDER=(data core settings browser labels stock sales purchasing despatch returns invoicing contacts accountslink
    mainwindow)
WINDOW_LAYERS=(reports)


SRC="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
cd "$SRC" || exit 2
status=0
fail()
{
    echo "$1: $2"
    status=1
}

declare -A rank
for i in "${!LOGIC_ORDER[@]}"; do rank[${LOGIC_ORDER[$i]}]=$i; done
declare -A windowLayer
for p in "${WINDOW_LAYERS[@]}"; do windowLayer[$p]=1; done

for dir in */; do
    dir="${dir%/}"
    [[ -n "${rank[$dir]:-}" || -n "${windowLayer[$dir]:-}" ]] || fail "$dir" "a part missing from LOGIC_ORDER"
done

# Collapses "." and ".." in a relative path; a path that climbs above its start keeps
# its leading "..".
normalise()
{
    local IFS=/ part out=()
    for part in $1; do
        case "$part" in
        '' | .) ;;
        ..) if ((${#out[@]})) && [[ "${out[-1]}" != .. ]]; then unset 'out[-1]'; else out+=(..); fi ;;
        *) out+=("$part") ;;
        esac
    done
    normalised="${out[*]}"
}

# The part a header or source belongs to and whether it is window-side.
classify()
{
    local path="$1" rest
    part="${path%%/*}"
    rest="${path#*/}"
    if [[ -n "${windowLayer[$part]:-}" ]]; then
        side=window
    elif [[ "$rest" == ui/* ]]; then
        side=window
    else
        side=logic
    fi
}

re='^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
while IFS= read -r line; do
    [[ "$line" =~ $re ]] || continue
    file="${BASH_REMATCH[1]#./}" form="${BASH_REMATCH[2]}" inc="${BASH_REMATCH[3]}"
    # A bare name is a library header or one beside the file, in its own folder.
    [[ "$file" == */* && "$inc" == */* ]] || continue
    classify "$file"
    fpart="$part" fside="$side" fname="${file##*/}"
    fdir="${file%/*}"
    # Where the compiler finds it: beside the file (quoted form only), then in src/.
    normalise "$fdir/$inc"
    beside="$normalised"
    normalise "$inc"
    fromSrc="$normalised"
    if [[ "$form" == '"' && -f "$beside" ]]; then
        target="$beside"
    elif [[ -f "$fromSrc" ]]; then
        target="$fromSrc"
    elif [[ "$form" == '"' && ("$inc" == ./* || "$inc" == ../*) ]]; then
        target="$beside"
    else
        target="$fromSrc"
    fi
    if [[ "$target" == ../* || "$target" == .. ]]; then
        fail "$file" "$inc (reaches outside src/)"
        continue
    fi
    [[ "$target" == */* ]] || continue
    classify "$target"
    tpart="$part" tside="$side"
    # Not one of ours (a system or library header that happens to have a folder).
    [[ -n "${rank[$tpart]:-}" || -n "${windowLayer[$tpart]:-}" ]] || continue
    [[ "$tpart" == "$fpart" && "$tside" == logic ]] && continue
    [[ "$tpart" == "$fpart" && "$fside" == window ]] && continue
    if [[ "$fname" == *Openers.* && "$tpart" == data ]]; then
        fail "$file" "$inc (registration files register; queries belong in the logic)"
    elif [[ "$fside" == logic ]]; then
        if [[ "$tside" == window ]]; then
            fail "$file" "$inc (logic includes a window-side header)"
        elif ((rank[$tpart] > rank[$fpart])); then
            fail "$file" "$inc ($tpart lies above $fpart)"
        fi
    elif [[ "$fpart" == core || -n "${windowLayer[$fpart]:-}" ]]; then
        # core/ui and the report layer lie below every subsystem.
        if [[ "$tpart" != data && "$tpart" != core && -z "${windowLayer[$tpart]:-}" ]]; then
            layer="the report layer"
            [[ "$fpart" == core ]] && layer="core/ui"
            fail "$file" "$inc ($layer lies below every subsystem)"
        elif [[ "$fpart" == core && -n "${windowLayer[$tpart]:-}" ]]; then
            fail "$file" "$inc (the report layer lies above core/ui)"
        fi
    elif [[ "$tside" == window && "$tpart" != core && -z "${windowLayer[$tpart]:-}" ]]; then
        if [[ "$tpart" == mainwindow ]]; then
            fail "$file" "$inc (windows reach the main window through core/ui/Shell.h)"
        else
            fail "$file" "$inc (another part's window header; use an opener word, a hook or a core/ui entry)"
        fi
    fi
done < <(grep -rE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' . | sort)
exit $status
