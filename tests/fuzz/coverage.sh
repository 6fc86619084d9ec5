#!/bin/sh
# Coverage of the fuzz targets: builds their plain drivers with clang's source coverage in
# build-coverage/, replays each target's seeds and the corpus tests/fuzz/run.sh has kept in
# build-fuzz/, and prints, per target and for all of them together, the inputs replayed and
# the lines of src/ reached. Not a test: run it by hand, after a fuzzing run.
#
#   tests/fuzz/coverage.sh [TARGET...]    # default: every target
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
build=build-coverage
fuzz=${GIFVIEW_FUZZ_BUILD:-build-fuzz}
targets=${*:-viewer profile terminal_input vesa_gif startup_screen}
for tool in clang++ llvm-profdata llvm-cov; do
    command -v "$tool" >/dev/null || { echo "tests/fuzz/coverage.sh: $tool is not installed" >&2; exit 1; }
done

flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
drivers=""
for name in $targets; do drivers="$drivers ${name}_fuzz_replay"; done
cmake --build "$build" -j 6 --target $drivers fuzz_seeds make_samples >/dev/null

# The viewer's seeds are made as tests/fuzz/run.sh makes them.
rm -rf "$build/viewer-seeds" "$build/samples" "$build/profiles"
mkdir -p "$build/viewer-seeds" "$build/samples" "$build/profiles"
# Their own counts are of no interest, and would land in the working folder.
LLVM_PROFILE_FILE="$build/profiles/tools-%p.profraw.unused" "$build/tools/make_samples" "$build/samples" >/dev/null
LLVM_PROFILE_FILE="$build/profiles/tools-%p.profraw.unused" "$build/tests/fuzz/fuzz_seeds" "$build/viewer-seeds" \
    "$build"/samples/*.gif >/dev/null 2>&1

objects=""
for name in $targets; do
    if [ "$name" = viewer ]; then
        inputs="$build/viewer-seeds"
        [ -d "$fuzz/corpus" ] && inputs="$inputs $fuzz/corpus"
    else
        inputs="tests/fuzz/seeds/$name"
        [ -d "$fuzz/corpus-$name" ] && inputs="$inputs $fuzz/corpus-$name"
    fi
    driver="$build/tests/fuzz/${name}_fuzz_replay"
    count=$(find $inputs -type f | wc -l)
    env -u GIFVIEW_TRACE -u GIFVIEW_SNAPSHOTS -u GIFVIEW_KEYS -u GIFVIEW_ADAPTER GIFVIEW_DISPLAY=none \
        LLVM_PROFILE_FILE="$build/profiles/$name.profraw" "$driver" $inputs >/dev/null 2>&1 || true
    llvm-profdata merge -sparse "$build/profiles/$name.profraw" -o "$build/profiles/$name.profdata"
    lines=$(llvm-cov report "$driver" -instr-profile="$build/profiles/$name.profdata" \
        "$top/src" 2>/dev/null | awk '$1 == "TOTAL" {print $8 - $9 " of " $8 " lines, " $10}')
    echo "$name: $count inputs; src/ reached: $lines"
    objects="$objects -object $driver"
done
llvm-profdata merge -sparse "$build"/profiles/*.profraw -o "$build/profiles/all.profdata"
first=$(echo "$objects" | awk '{print $2}')
rest=$(echo "$objects" | cut -d' ' -f4-)
lines=$(llvm-cov report "$first" $rest -instr-profile="$build/profiles/all.profdata" "$top/src" 2>/dev/null |
    awk '$1 == "TOTAL" {print $8 - $9 " of " $8 " lines, " $10}')
echo "all targets: src/ reached: $lines"
