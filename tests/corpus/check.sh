#!/bin/sh
# Runs every file of the shared GIF corpus through the Linux program and compares what a user
# would see of each with tests/corpus/outcomes.tsv. Each file must end by itself within the
# time limit, exit with status 0, write nothing on the error stream but the program's own
# message, and set the start-up text mode 03 again last. The outcome (picture, partial,
# invalid, none) and the mode of the key wait are checked against the viewer's own account.
#
#   tests/corpus/check.sh BUILD_DIR              # compare with the table
#   tests/corpus/check.sh BUILD_DIR --update     # write the table afresh
#   tests/corpus/check.sh BUILD_DIR --valgrind   # the same under valgrind's memcheck
#
# The corpus is ../shared/corpus beside the project (GIFVIEW_CORPUS names another); without
# it the check is skipped with status 77.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
table="$top/tests/corpus/outcomes.tsv"

if [ "${1:-}" = "--one" ]; then
    # Worker: one file. Arguments: --one BUILD CORPUS SCRATCH VALGRIND FILE
    build=$2 corpus=$3 scratch=$4 valgrind=$5 file=$6
    rel=${file#"$corpus"/}
    work=$(mktemp -d "$scratch/file.XXXXXX")
    mkdir "$work/snapshots"
    limit=30
    runner=""
    if [ "$valgrind" = yes ]; then
        limit=120
        runner="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect"
    fi
    set +e
    env -i PATH=/usr/bin:/bin GIFVIEW_DISPLAY=none GIFVIEW_KEYS= GIFVIEW_ADAPTER=svga \
        GIFVIEW_TRACE="$work/trace" GIFVIEW_SNAPSHOTS="$work/snapshots" \
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        timeout -k 5 "$limit" $runner "$build/gifview" "$file" 2>"$work/stderr" >/dev/null
    status=$?
    set -e
    fail() { printf '%s\tFAIL\t%s\n' "$rel" "$1"; rm -rf "$work"; exit 0; }
    [ "$status" -eq 124 ] || [ "$status" -eq 137 ] && fail "did not end within ${limit}s"
    [ "$status" -ne 0 ] && fail "exit status $status: $(head -c 300 "$work/stderr" | tr '\n\t' '  ')"
    expected_message="Invalid file $file"
    message=$(cat "$work/stderr")
    if [ -n "$message" ] && [ "$message" != "$expected_message" ]; then
        fail "unexpected error output: $(printf '%s' "$message" | head -c 300 | tr '\n\t' '  ')"
    fi
    last_mode=$(grep -E '^(setmode|vesamode) ' "$work/trace" | tail -n 1)
    [ "$last_mode" = "setmode 03" ] || fail "last mode set: '$last_mode'"
    wait_mode=$(grep -E '^wait ' "$work/trace" | head -n 1 | cut -d' ' -f3)
    snapshots=$(ls "$work/snapshots" | wc -l)
    account=$(env -i PATH=/usr/bin:/bin GIFVIEW_DISPLAY=none GIFVIEW_ADAPTER=svga ASAN_OPTIONS=detect_leaks=0 \
        timeout -k 5 "$limit" "$build/tests/corpus/viewer_outcome" "$file" 2>/dev/null) || fail "viewer_outcome failed"
    outcome=${account% *}
    mode=${account#* }
    case $outcome in
        invalid) [ -n "$message" ] || fail "invalid by the viewer's account, but no message" ;;
        *) [ -z "$message" ] || fail "reported invalid, but the viewer's account is $outcome" ;;
    esac
    case $outcome in
        picture|partial) [ "$snapshots" -ge 1 ] || fail "$outcome without a snapshot" ;;
        *) [ "$snapshots" -eq 0 ] || fail "$outcome with a snapshot" ;;
    esac
    [ "$wait_mode" = "$mode" ] || fail "key wait in mode $wait_mode, the viewer left $mode"
    printf '%s\t%s\t%s\n' "$rel" "$outcome" "$mode"
    rm -rf "$work"
    exit 0
fi

build=$(cd "${1:?usage: check.sh BUILD_DIR [--update|--valgrind]}" && pwd)
action=${2:-compare}
corpus=${GIFVIEW_CORPUS:-$top/../shared/corpus}
if [ ! -d "$corpus" ]; then
    echo "Corpus check skipped: no corpus at $corpus"
    exit 77
fi
corpus=$(cd "$corpus" && pwd -P)
valgrind=no
if [ "$action" = --valgrind ]; then
    command -v valgrind >/dev/null 2>&1 || { echo "Corpus check skipped: valgrind is not installed"; exit 77; }
    valgrind=yes
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
jobs=$(nproc 2>/dev/null || echo 2)

# Every file but the corpus's own index.
find "$corpus" -type f ! -name MANIFEST.tsv -print0 | sort -z |
    xargs -0 -r -n 1 -P "$jobs" "$0" --one "$build" "$corpus" "$scratch" "$valgrind" >"$scratch/results.unsorted"
LC_ALL=C sort "$scratch/results.unsorted" >"$scratch/results"
count=$(wc -l <"$scratch/results")

if grep -q '	FAIL	' "$scratch/results"; then
    echo "Corpus check: files that misbehaved:"
    grep '	FAIL	' "$scratch/results"
    exit 1
fi
if [ "$action" = --update ]; then
    { printf 'file\toutcome\tmode\n'; cat "$scratch/results"; } >"$table"
    echo "Corpus check: $count files, table written to $table"
    exit 0
fi
if [ ! -f "$table" ]; then
    echo "Corpus check: no table $table (write it with --update)"
    exit 1
fi
tail -n +2 "$table" | LC_ALL=C sort >"$scratch/expected"
if ! diff -u "$scratch/expected" "$scratch/results" >"$scratch/diff"; then
    echo "Corpus check: outcomes differ from tests/corpus/outcomes.tsv (- table, + now):"
    cat "$scratch/diff"
    exit 1
fi
echo "Corpus check: $count files, every outcome as in the table$( [ $valgrind = yes ] && echo ', clean under valgrind')."
