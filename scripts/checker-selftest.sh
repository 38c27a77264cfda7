# The shared body of the checkers' self-tests, sourced by check-layers-test.sh and
# check-naming-test.sh. The caller defines `cases`, one entry a file:
#   path | content (\n for new lines) | expected fault lines (; between them), or empty
# run_checker_selftest NAME CLEAN_PATH CLEAN_CONTENT builds a tree from the cases, runs
# scripts/NAME.sh on it and compares the faults it prints with the expected ones; then a
# tree holding only CLEAN_PATH must pass.
run_checker_selftest() {
    local name=$1 clean_path=$2 clean_content=$3
    local here tree clean expected actual status=0
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    tree=$(mktemp -d)
    clean=$(mktemp -d)
    expected=$(mktemp)
    # shellcheck disable=SC2064 # the folders are known now, and only now
    trap "rm -rf '$tree' '$clean' '$expected'" EXIT

    local entry path content faults
    for entry in "${cases[@]}"; do
        IFS='|' read -r path content faults <<< "$entry"
        mkdir -p "$tree/$(dirname "$path")"
        printf '%b\n' "$content" > "$tree/$path"
        [[ -n "$faults" ]] && tr ';' '\n' <<< "$faults" >> "$expected"
    done
    LC_ALL=C sort -o "$expected" "$expected"

    actual=$(bash "$here/$name.sh" "$tree" 2>/dev/null | LC_ALL=C sort) || status=$?
    if [[ $status -ne 1 ]]; then
        echo "$name-test: the checker exited with $status on a tree with faults" >&2
        exit 1
    fi
    if ! diff -u "$expected" <(echo "$actual"); then
        echo "$name-test: the checker's faults differ from the expected ones (above)" >&2
        exit 1
    fi

    mkdir -p "$clean/$(dirname "$clean_path")"
    printf '%b\n' "$clean_content" > "$clean/$clean_path"
    bash "$here/$name.sh" "$clean" > /dev/null
    echo "$name-test: passed"
}
