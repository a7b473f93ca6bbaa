# Shared by the case tests of the checks that read the sources, sourced with their
# arguments (<check script> <src folder>): sets `check`, `src` (a scratch copy of the
# sources, gone at the end) and `failures`, and ends the test at once when the unbroken
# copy fails already. check_source_cases adds one line at a time to a file of the copy,
# runs the check and puts the file back: a case that "fails" must make the check fail
# naming that file alone, one that "passes" must leave it passing.
check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -r "$2" "$scratch/src"
src="$scratch/src"
failures=0
if ! out="$(bash "$check" "$src")"; then
    echo "the unbroken copy fails already:"
    echo "$out"
    exit 1
fi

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
