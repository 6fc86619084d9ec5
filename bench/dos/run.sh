#!/bin/sh
# The DOS speed benchmark: GIFVIEW.COM against DECODE.COM (giflib decoding alone, with the
# viewer's read callback) on a 320x200 and a 1024x768 256-colour picture, a 640x480
# 16-colour one and two animations like the Linux benchmark's, in DOSBox at cycles=fixed 20000
# (about a 386 at 25 MHz), timed in emulated time. Not a test: run it by hand.
#
#   bench/dos/run.sh [BUILD_FOLDER] [--runs N] [--cycles N] [--compare OTHER_GIFVIEW.COM]
#
# BUILD_FOLDER (default build) is configured and built when need be. The pictures, the
# DOSBox configuration and the time stamps stay in BUILD_FOLDER/bench-dos. Exit status 1 when
# a 256-colour picture takes more than 1.05 times its decoding alone, the animation whose
# frames bring tables of their own more than 1.10 times, or the 16-colour one in mode 12h more
# than 1.50 times. --compare times another build of the viewer in the same run.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=build
case "${1:-}" in ''|-*) ;; *) build=$1; shift ;; esac
command -v dosbox >/dev/null || { echo "bench/dos/run.sh: dosbox is not installed" >&2; exit 2; }
/usr/bin/python3 -c "import PIL" 2>/dev/null ||
    { echo "bench/dos/run.sh: Debian's python3-pil is not installed" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j --target dos_GIFVIEW dos_DECODE dos_STAMP bench_make_picture >/dev/null
exec /usr/bin/python3 "$root/bench/dos/bench.py" "$build" "$@"
