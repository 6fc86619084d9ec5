#!/bin/sh
# Where node, the npm package emulators or Chromium is missing, tests/dosx/run.sh and the page
# test say which part did not run, pass, and fail only where the DOS suite must run.
# Usage: skip_test.sh SOURCE_FOLDER BUILD_FOLDER
set -u
top=$1
build=$2
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

expect() {  # NAME STATUS TEXT, after a run whose status is in $status and output in $scratch/out
    if [ "$status" != "$2" ] || ! grep -qF "$3" "$scratch/out"; then
        echo "FAIL $1: status $status (expected $2), output:"
        cat "$scratch/out"
        failures=$((failures + 1))
    else
        echo "PASS $1"
    fi
}

GIFVIEW_EMULATORS=$scratch/none GIFVIEW_REQUIRE_DOS_SUITE=0 "$top/tests/dosx/run.sh" "$build" >"$scratch/out" 2>&1
status=$?
expect "no package: skipped" 0 "DOSBox-X suite not run: the npm package emulators is not in $scratch/none"
GIFVIEW_EMULATORS=$scratch/none GIFVIEW_REQUIRE_DOS_SUITE=1 "$top/tests/dosx/run.sh" "$build" >"$scratch/out" 2>&1
status=$?
expect "no package, where the suite must run: failed" 1 "Failed: the DOSBox-X suite must run here."

# A PATH with the one outside tool run.sh needs before it looks for node.
mkdir "$scratch/bin"
ln -s "$(command -v dirname)" "$scratch/bin/dirname"
PATH=$scratch/bin GIFVIEW_REQUIRE_DOS_SUITE=0 /bin/sh "$top/tests/dosx/run.sh" "$build" >"$scratch/out" 2>&1
status=$?
expect "no node: skipped" 0 "DOSBox-X suite not run: node is not installed"
PATH=$scratch/bin GIFVIEW_REQUIRE_DOS_SUITE=1 /bin/sh "$top/tests/dosx/run.sh" "$build" >"$scratch/out" 2>&1
status=$?
expect "no node, where the suite must run: failed" 1 "Failed: the DOSBox-X suite must run here."

GIFVIEW_CHROMIUM=$scratch/none /usr/bin/python3 "$top/tests/web/page_test.py" "$build" >"$scratch/out" 2>&1
status=$?
expect "no Chromium: the page test skipped" 77 "web page test not run: Chromium is not installed"
[ "$failures" = 0 ]
