#!/bin/sh
# Builds the project twice (plain, and with AddressSanitizer and UndefinedBehaviorSanitizer),
# runs every test in both, then the DOS build's tests in DOSBox, and in DOSBox-X (under node,
# and the web page in headless Chromium), where it was built. When the DOS build was left out
# it says why; with GIFVIEW_REQUIRE_DOS_SUITE=1 (as CI sets it) that fails the run, as a
# missing node, npm package or Chromium does.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# Every test removes what it makes in the temporary folder: the suites run with a folder of
# their own for it, which must be empty at the end.
scratch=$(mktemp -d -t gvt.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch" TEST_TMPDIR="$scratch"
check_temporary_folder() {
  if [ -n "$(ls -A "$scratch")" ]; then
    echo "Failed: tests left these in the temporary folder ($1):" >&2
    (cd "$scratch" && du -sh -- * .[!.]* 2>/dev/null) >&2 || true
    exit 1
  fi
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
check_temporary_folder "ctest in build"

cmake -S . -B build-sanitize -DGIFVIEW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
check_temporary_folder "ctest in build-sanitize"

dos_left_out=""
if [ -f build/dos/GIFVIEW.COM ]; then
  tests/dos/run.sh build
  check_temporary_folder "the DOS suite"
  tests/dosx/run.sh build
  check_temporary_folder "the DOSBox-X suite and the page test"
else
  dos_left_out=$(sed -n 's/^GIFVIEW_DOS_LEFT_OUT:INTERNAL=//p' build/CMakeCache.txt)
  [ -n "$dos_left_out" ] || dos_left_out="build/dos/GIFVIEW.COM was not made"
  echo "DOS suite not run: the DOS build was left out: $dos_left_out"
  if [ "${GIFVIEW_REQUIRE_DOS_SUITE:-0}" = 1 ]; then
    echo "Failed: the DOS suite must run here." >&2
    exit 1
  fi
fi

# About a minute of fuzzing the whole program on the adapter model; skipped without clang's
# fuzzer runtime.
tests/fuzz/run.sh 60
check_temporary_folder "the fuzzing"
if [ -n "$dos_left_out" ]; then
  echo "All tests passed, but the DOS suite did not run: $dos_left_out."
else
  echo "All tests passed."
fi
