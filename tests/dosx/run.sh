#!/bin/sh
# GIFVIEW.COM in DOSBox-X (WebAssembly, from the npm package `emulators`): the card and BIOS
# cases under node, then the web page in headless Chromium. Usage: tests/dosx/run.sh
# [BUILD_FOLDER] (default build), after a build that made BUILD_FOLDER/dos/GIFVIEW.COM.
# Where node, the package or Chromium is missing, the part is skipped with a line that says
# so; with GIFVIEW_REQUIRE_DOS_SUITE=1 (as CI sets it) a skip fails the run.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-build}
dist=${GIFVIEW_EMULATORS:-$top/third_party/npm/node_modules/emulators/dist}
status=0

skipped() {
    echo "$1 not run: $2"
    if [ "${GIFVIEW_REQUIRE_DOS_SUITE:-0}" = 1 ]; then
        echo "Failed: the $1 must run here." >&2
        status=1
    fi
}

if ! command -v node >/dev/null 2>&1; then
    skipped "DOSBox-X suite" "node is not installed (tools/bootstrap.sh installs Debian's nodejs)"
    skipped "web page test" "node is not installed"
    exit $status
fi
if [ ! -f "$dist/wdosbox-x.wasm" ]; then
    skipped "DOSBox-X suite" "the npm package emulators is not in $dist (tools/bootstrap.sh installs it)"
    skipped "web page test" "the npm package emulators is missing"
    exit $status
fi
/usr/bin/python3 "$here/dosx_suite.py" "$build" "$dist" || status=1

# The web page, made from this build, in headless Chromium.
if cmake --build "$build" --target web >/dev/null; then
    page_status=0
    /usr/bin/python3 "$here/../web/page_test.py" "$build" || page_status=$?
    if [ "$page_status" = 77 ]; then
        [ "${GIFVIEW_REQUIRE_DOS_SUITE:-0}" = 1 ] && { echo "Failed: the web page test must run here." >&2; status=1; }
    elif [ "$page_status" != 0 ]; then
        status=1
    fi
else
    echo "FAIL page: cmake --build $build --target web failed"
    status=1
fi
exit $status
