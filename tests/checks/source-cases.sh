# Shared by the checks that read the sources: sourced with `check` (the check script),
# `src` (a scratch copy of the sources) and `scratch` set. Each case adds one line to a
# file of the copy, runs the check and puts the file back; a case that "fails" must make
# the check fail naming that file alone, one that "passes" must leave it passing.
# Adds to `failures`.
check_source_cases()
{
    local c file line expected out rc
    for c in "$@"; do
        IFS='|' read -r file line expected <<< "$c"
        mkdir -p "$(dirname "$src/$file")"
        touch "$src/$file"
        cp "$src/$file" "$scratch/saved"
        printf '%s\n' "$line" >> "$src/$file"
        out="$(bash "$check" "$src")"
        rc=$?
        if [[ "$expected" == fails ]]; then
            if [[ $rc -eq 0 ]]; then
                echo "not caught: $file: $line"
                failures=$((failures + 1))
            elif ! grep -qF "$file: " <<< "$out" || [[ "$(grep -c . <<< "$out")" -ne 1 ]]; then
                echo "caught, but not named alone: $file: $line"
                echo "$out"
                failures=$((failures + 1))
            fi
        elif [[ $rc -ne 0 ]]; then
            echo "refused an allowed line: $file: $line"
            echo "$out"
            failures=$((failures + 1))
        fi
        cp "$scratch/saved" "$src/$file"
    done
}
