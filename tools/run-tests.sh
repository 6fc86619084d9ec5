#!/bin/sh
# Builds the project twice (plain, and with AddressSanitizer and UndefinedBehaviorSanitizer),
# runs every test in both, then the DOS build's tests in DOSBox where it was built.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -S . -B build-sanitize -DGIFVIEW_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")

if [ -x tests/dos/run.sh ] && [ -f build/dos/GIFVIEW.COM ]; then
  tests/dos/run.sh build
fi

# About a minute of fuzzing the whole program on the adapter model; skipped without clang's
# fuzzer runtime.
tests/fuzz/run.sh 60
echo "All tests passed."
