#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and fuzzes the GIF target for SECONDS
# (default 60), then each target of the Linux platform's own inputs (adapter profiles, a
# terminal's answers and keys) and of the screen (a GIF with a made-up VESA BIOS, a GIF on
# any start-up screen) for a third of that, at least 10 s; with a TARGET named, only that one
# (viewer, profile, terminal_input, vesa_gif, startup_screen) for SECONDS.
# Seeds of the GIF target: the project's own generated pictures, and the GIF files of
# ../shared/corpus when that folder is there; of the others, tests/fuzz/seeds/TARGET. New
# inputs found are kept in build-fuzz/corpus (corpus-TARGET) for the next run; a crash, hang
# or leak is written to build-fuzz/artifacts/ and the script fails.
#
#   tests/fuzz/run.sh 60                    # what tools/run-tests.sh runs
#   tests/fuzz/run.sh 600 profile
#   GIFVIEW_FUZZ_JOBS=8 tests/fuzz/run.sh 3600
#   build-fuzz/tests/fuzz/viewer_fuzzer build-fuzz/artifacts/crash-...   # replay one input
#
# Without clang or its fuzzer runtime (Debian: clang, libclang-rt-14-dev) the run is skipped.
set -eu
seconds=${1:-60}
only=${2:-}
host_targets="profile terminal_input"
screen_targets="vesa_gif startup_screen"
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
build=${GIFVIEW_FUZZ_BUILD:-build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe_dir/probe.cpp"
if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1 ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/probe.cpp" -o "$probe_dir/probe" >/dev/null 2>&1; then
    echo "Fuzzing skipped: clang++ with the libFuzzer runtime is not installed."
    exit 0
fi

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DGIFVIEW_FUZZER=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
host_fuzzers=""
for name in $host_targets $screen_targets; do host_fuzzers="$host_fuzzers ${name}_fuzzer"; done
cmake --build "$build" -j "$jobs" --target viewer_fuzzer fuzz_seeds make_samples $host_fuzzers

parallel=""
if [ -n "${GIFVIEW_FUZZ_JOBS:-}" ]; then parallel="-fork=$GIFVIEW_FUZZ_JOBS -ignore_crashes=0"; fi
fuzzdir="$build/tests/fuzz"

# A target of the platform's own, from its seeds in the tree.
fuzz_host_target() {
    mkdir -p "$build/corpus-$1" "$build/artifacts"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$fuzzdir/${1}_fuzzer" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -dict="tests/fuzz/$1.dict" -print_final_stats=1 -artifact_prefix="$build/artifacts/$1-" $parallel \
        "$build/corpus-$1" "tests/fuzz/seeds/$1"
}

# A target of the screen: the whole program, its messages kept off the terminal as the GIF
# target's are.
fuzz_screen_target() {
    mkdir -p "$build/corpus-$1" "$build/artifacts"
    env -u GIFVIEW_TRACE -u GIFVIEW_SNAPSHOTS -u GIFVIEW_KEYS -u GIFVIEW_ADAPTER GIFVIEW_DISPLAY=none \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$fuzzdir/${1}_fuzzer" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 -max_len=32768 \
        -dict=tests/fuzz/gif.dict -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$build/artifacts/$1-" \
        $parallel "$build/corpus-$1" "tests/fuzz/seeds/$1"
}

case " $screen_targets " in
    *" $only "*) fuzz_screen_target "$only" "$seconds"; exit 0 ;;
esac
if [ -n "$only" ] && [ "$only" != viewer ]; then
    fuzz_host_target "$only" "$seconds"
    exit 0
fi

# Seeds are made afresh each run; the working corpus is kept.
rm -rf "$build/seeds" "$build/samples-fuzz"
mkdir -p "$build/seeds" "$build/samples-fuzz" "$build/corpus" "$build/artifacts"
ASAN_OPTIONS=detect_leaks=0 "$build/tools/make_samples" "$build/samples-fuzz"
ASAN_OPTIONS=detect_leaks=0 "$fuzzdir/fuzz_seeds" "$build/seeds" "$build"/samples-fuzz/*.gif 2>/dev/null
seed_dirs="$build/seeds"
shared="$top/../shared/corpus"
if [ -d "$shared" ]; then
    rm -rf "$build/shared-seeds"
    mkdir -p "$build/shared-seeds"
    find "$shared" -type f -name '*.gif' -print0 | xargs -0 -r env ASAN_OPTIONS=detect_leaks=0 \
        "$fuzzdir/fuzz_seeds" "$build/shared-seeds" >/dev/null 2>&1
    seed_dirs="$seed_dirs $build/shared-seeds"
fi

# The program's own messages ("Invalid file ...") are kept off the terminal; libFuzzer's
# reports and the target's failure lines still come through.
unset GIFVIEW_TRACE GIFVIEW_SNAPSHOTS GIFVIEW_KEYS GIFVIEW_ADAPTER
GIFVIEW_DISPLAY=none ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
"$fuzzdir/viewer_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -dict=tests/fuzz/gif.dict -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" $parallel "$build/corpus" $seed_dirs

[ -z "$only" ] || exit 0
host_seconds=$((seconds / 3))
[ "$host_seconds" -ge 10 ] || host_seconds=10
for name in $host_targets; do fuzz_host_target "$name" "$host_seconds"; done
for name in $screen_targets; do fuzz_screen_target "$name" "$host_seconds"; done
