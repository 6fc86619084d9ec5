#!/bin/sh
# The DOS speed benchmark: GIFVIEW.COM against DECODE.COM (giflib decoding alone, with the
# viewer's read callback) on 256-colour pictures of 320x200, 640x480 and 1024x768, on two
# 640x480 16-colour photos, one that compresses as a photo does and one that compresses
# twice as well, and on two animations like the Linux benchmark's, in DOSBox at cycles=fixed
# 20000 (about a 386 at 25 MHz), timed in emulated time. Not a test: run it by hand.
#
#   bench/dos/run.sh [BUILD_FOLDER] [--reference REVISION] [--runs N] [--cycles N]
#                    [--compare OTHER_GIFVIEW.COM]
#
# BUILD_FOLDER (default build) is configured and built when need be. With --reference, the
# DOS programs of that git revision are built as well (once, kept in
# BUILD_FOLDER/bench-dos-reference/COMMIT) and run side by side with the new ones in the same
# DOSBox session. The pictures, the DOSBox configuration and the time stamps stay in
# BUILD_FOLDER/bench-dos. --compare times another build of the viewer in the same run. Exit
# status 1 when a goal is missed: a 256-colour picture takes more than 1.05 times its decoding
# alone (1.10 times for the animations whose frames bring tables of their own or transparent
# stretches); GIFVIEW.COM is larger than 24,576 bytes; with a reference, decoding a
# 256-colour picture of 640x480 or more is less than 1.10 times as fast as the reference's, or
# a 16-colour photo in mode 12h takes more than 1.35 times the reference's decoding of it
# (without one, 1.50 times its own).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=build
case "${1:-}" in ''|-*) ;; *) build=$1; shift ;; esac
reference=
if [ "${1:-}" = --reference ]; then
  [ $# -ge 2 ] || { echo "bench/dos/run.sh: --reference needs a revision" >&2; exit 2; }
  reference=$2
  shift 2
fi
command -v dosbox >/dev/null || { echo "bench/dos/run.sh: dosbox is not installed" >&2; exit 2; }
/usr/bin/python3 -c "import PIL" 2>/dev/null ||
    { echo "bench/dos/run.sh: Debian's python3-pil is not installed" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j6 --target dos_GIFVIEW dos_DECODE dos_STAMP bench_make_picture >/dev/null
if [ -n "$reference" ]; then
  commit=$(git -C "$root" rev-parse --verify --quiet "$reference^{commit}") ||
      { echo "bench/dos/run.sh: '$reference' is not a revision of this repository" >&2; exit 2; }
  case "$build" in /*) ref=$build ;; *) ref=$(pwd)/$build ;; esac
  ref=$ref/bench-dos-reference/$commit
  if [ ! -f "$ref/build/dos/DECODE.COM" ]; then
    # giflib's source as this build has it: the folder it was given, or the newest in third_party.
    giflib=$(sed -n 's/^GIFVIEW_GIFLIB_SOURCE_DIR:PATH=//p' "$build/CMakeCache.txt")
    [ -n "$giflib" ] || giflib=$(ls -d "$root"/third_party/giflib-*/ 2>/dev/null | sort | tail -n 1)
    rm -rf "$ref"
    mkdir -p "$ref/source"
    git -C "$root" archive "$commit" | tar -x -C "$ref/source"
    cmake -S "$ref/source" -B "$ref/build" -DBUILD_TESTING=OFF -DGIFVIEW_GIFLIB_SOURCE_DIR="$giflib" >/dev/null
    cmake --build "$ref/build" -j6 --target dos_GIFVIEW dos_DECODE >/dev/null
  fi
  set -- --reference "$ref/build/dos" "$@"
fi
exec /usr/bin/python3 "$root/bench/dos/bench.py" "$build" "$@"
