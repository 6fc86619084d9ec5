#!/bin/sh
# Configuring without what the DOS build needs leaves it out with one line saying why, and
# keeps the reason for tools/run-tests.sh. Usage: dos_left_out.sh SOURCE_DIR WORK_DIR
set -eu
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/empty"
status=0

check() {
    name=$1
    expected=$2
    shift 2
    cmake -S "$source" -B "$work/$name" -DBUILD_TESTING=OFF "$@" >"$work/$name.log" 2>&1 || {
        echo "FAIL $name: configuring failed"; cat "$work/$name.log"; status=1; return; }
    lines=$(grep -c "DOS build" "$work/$name.log" || true)
    said=$(sed -n 's/^-- DOS build left out: //p' "$work/$name.log")
    kept=$(sed -n 's/^GIFVIEW_DOS_LEFT_OUT:INTERNAL=//p' "$work/$name/CMakeCache.txt")
    if [ "$lines" -ne 1 ] || [ "$said" != "$expected" ] || [ "$kept" != "$expected" ]; then
        echo "FAIL $name: expected one line \"DOS build left out: $expected\"; configure said:"
        grep "DOS build" "$work/$name.log" || echo "(nothing about the DOS build)"
        echo "and the cache keeps: $kept"
        status=1
    else
        echo "PASS $name: $said"
    fi
}

check no-giflib-source "GIFVIEW_GIFLIB_SOURCE_DIR ($work/empty) holds no dgif_lib.c" \
    -DGIFVIEW_GIFLIB_SOURCE_DIR="$work/empty"
check no-m16 "/bin/false does not compile with -m16" -DGIFVIEW_DOS_CXX=/bin/false
rm -rf "$work"
exit $status
