#!/usr/bin/env bash
# The speed and memory benchmark: gifview against giflib decoding the same file alone.
#
#   bench/run.sh [--quick] [--build DIR] [--jobs N] [--no-wall]
#
#   --quick    leave out the two largest pictures (8000x8000 and 10000x10000)
#   --build    the CMake build folder (default: build); configured there if need be
#   --jobs     valgrind runs at once (default: the number of processors)
#   --no-wall  instruction counts and heap only, no wall times
#
# Instructions are counted with callgrind, which gives the same count on a busy machine as
# on a quiet one; wall times (hyperfine when it is installed, else an interleaved loop) confirm
# them and show the kernel's part, which callgrind does not count: medians over pairs of runs,
# the decoder's and the program's one after the other. Heap peaks are massif's, useful bytes
# asked of malloc at the worst moment.
# The pictures are written once into BUILD/bench/pictures and kept there; every result
# (callgrind and massif files, profiles of the program) goes to BUILD/bench/results.
#
# Goals checked, and the exit status 1 when one is missed:
#   - the program takes at most 1.07 times the instructions of decoding alone for a picture
#     shown in a VESA 256-colour mode, at most 2.00 times for the 16-colour photos in mode 12h
#     (a dithered one, and a smooth one that compresses three times as well, so that its
#     decoding costs less under each pixel),
#     and at most 1.10 times for the animation whose every frame brings a colour table of its
#     own, which is drawn through a nearest-colour map made for each frame; at most 1.10 times
#     for the animation whose every frame after the first has stretches of transparent pixels;
#   - the heap peak of the largest picture is that of a 1x1 picture, within 8 KB;
#   - the 200-frame animation's heap peak is no more than that of its one-frame version.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=build
quick=0
wall=1
jobs=$(nproc 2>/dev/null || echo 4)
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --no-wall) wall=0 ;;
    --build) build=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done
case "$build" in /*) ;; *) build=$root/$build ;; esac

for tool in valgrind cmake awk; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is needed (apt-get install $tool)" >&2; exit 2; }
done

# --- Build --------------------------------------------------------------------------------
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target gifview bench_make_picture bench_decode_only >/dev/null
gifview=$build/gifview
decoder=$build/bench/bench_decode_only
maker=$build/bench/bench_make_picture
pictures=$build/bench/pictures
results=$build/bench/results
mkdir -p "$pictures" "$results"
rm -f "$results"/*

# --- Pictures -----------------------------------------------------------------------------
# name | adapter | goal (instructions ratio; - for none) | make_picture arguments
# The 1x1 picture and the one-frame animation are the heap's yardsticks; they hold no speed
# goal, as the program's fixed start (the adapter's memory, the libraries' linking) outweighs
# decoding them.
table="photo-1x1-256|svga|-|photo 1 1 8
photo-640x480-16|vga|2.00|photo 640 480 4
smooth-640x480-16|vga|2.00|smooth-photo 640 480 4
photo-1024x768-256|svga|1.07|photo 1024 768 8
photo-4000x3000-256|svga|1.07|photo 4000 3000 8
photo-8000x8000-256|svga|1.07|photo 8000 8000 8
lines-10000x10000-2|svga|1.07|lines 10000 10000
anim-320x200-1frame|svga|-|animation 320 200 1
anim-320x200-200frames|svga|1.10|animation 320 200 200
anim-320x200-200global|svga|1.07|animation-global 320 200 200
anim-320x200-200transparent|svga|1.10|animation-transparent 320 200 200"
if [ "$quick" = 1 ]; then
  table=$(printf '%s\n' "$table" | grep -v -e '^photo-8000x8000' -e '^lines-10000x10000')
fi
names=$(printf '%s\n' "$table" | cut -d'|' -f1)
field() { printf '%s\n' "$table" | awk -F'|' -v n="$1" -v f="$2" '$1 == n { print $f }'; }

# A picture is written again when the generator's source is newer than it.
for name in $names; do
  file=$pictures/$name.gif
  if [ ! -s "$file" ] || [ "$root/bench/make_picture.cpp" -nt "$file" ]; then
    echo "writing $name.gif" >&2
    # shellcheck disable=SC2046
    "$maker" $(field "$name" 4) "$file.part" && mv "$file.part" "$file"
  fi
done

export GIFVIEW_DISPLAY=none GIFVIEW_KEYS=
run_program() { GIFVIEW_ADAPTER=$1 "$gifview" "$2"; }

# The mode each picture is shown in, from the key wait's trace line.
for name in $names; do
  trace=$results/$name.trace
  GIFVIEW_TRACE=$trace run_program "$(field "$name" 2)" "$pictures/$name.gif"
  awk '$1 == "wait" { print $3 "h" }' "$trace" | tail -1 > "$results/$name.mode"
done

# --- Instructions and heap: every valgrind run at once, as many as there are processors ---
echo "counting instructions and heap with valgrind ($jobs at a time)..." >&2
job_list=$results/jobs
: > "$job_list"
for name in $names; do
  file=$pictures/$name.gif
  adapter=$(field "$name" 2)
  size=$(stat -c %s "$file")
  {
    printf '%s\t' "$size"; printf '%q ' valgrind --tool=callgrind "--callgrind-out-file=$results/$name.decode.callgrind" "$decoder" "$file"; echo
    printf '%s\t' "$size"; printf '%q ' env "GIFVIEW_ADAPTER=$adapter" valgrind --tool=callgrind "--callgrind-out-file=$results/$name.program.callgrind" "$gifview" "$file"; echo
    printf '%s\t' "$size"; printf '%q ' valgrind --tool=massif "--massif-out-file=$results/$name.decode.massif" "$decoder" "$file"; echo
    printf '%s\t' "$size"; printf '%q ' env "GIFVIEW_ADAPTER=$adapter" valgrind --tool=massif "--massif-out-file=$results/$name.program.massif" "$gifview" "$file"; echo
  } >> "$job_list"
done
# The biggest pictures first: they take longest.
sort -t"$(printf '\t')" -k1,1nr "$job_list" | cut -f2- |
  xargs -d '\n' -P "$jobs" -I{} bash -c '{} >/dev/null 2>&1 || { echo "run.sh: failed: $0" >&2; exit 255; }' {}

instructions() { awk '/^summary:/ { print $2 }' "$1"; }
heap_peak() { awk -F= '/^mem_heap_B=/ { if ($2 + 0 > peak) peak = $2 + 0 } END { print peak + 0 }' "$1"; }

# --- Wall times ---------------------------------------------------------------------------
# "decode_ms program_ms ratio": the medians over the runs, and the ratio of the medians
# (hyperfine), or the median of the ratios of the pairs (the interleaved loop).
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
wall_times() {
  local name=$1 file=$pictures/$1.gif adapter
  adapter=$(field "$1" 2)
  if command -v hyperfine >/dev/null; then
    GIFVIEW_ADAPTER=$adapter hyperfine -N --style none --warmup 1 --min-runs 5 --max-runs 30 \
      --export-json "$results/$name.wall.json" "$decoder $file" "$gifview $file" >/dev/null 2>&1
    awk '/"median"/ { gsub(/[^0-9.e+-]/, "", $2); m[++n] = $2 * 1000 }
         END { printf "%.1f %.1f %.3f\n", m[1], m[2], m[2] / m[1] }' "$results/$name.wall.json"
  else
    # Each run of the decoder straight before one of the program, so that a busy moment of
    # the machine falls on both of a pair alike; the first pair only warms the caches.
    local i t0 t1 t2
    for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
      t0=$(date +%s%N)
      "$decoder" "$file"
      t1=$(date +%s%N)
      run_program "$adapter" "$file"
      t2=$(date +%s%N)
      [ "$i" = 1 ] || echo "$(( (t1 - t0) / 1000 )) $(( (t2 - t1) / 1000 ))"
    done > "$results/$name.wall.txt"
    local d p r
    d=$(cut -d' ' -f1 "$results/$name.wall.txt" | median)
    p=$(cut -d' ' -f2 "$results/$name.wall.txt" | median)
    r=$(awk '{ printf "%.6f\n", $2 / $1 }' "$results/$name.wall.txt" | median)
    awk -v d="$d" -v p="$p" -v r="$r" 'BEGIN { printf "%.1f %.1f %.3f\n", d / 1000, p / 1000, r }'
  fi
}

if [ "$wall" = 1 ]; then
  echo "timing (one picture at a time)..." >&2
  for name in $names; do wall_times "$name" > "$results/$name.wall"; done
fi

# --- Table and goals ----------------------------------------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
kb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1024 }'; }

failed=0
misses=""
format="%-24s %-6s %-5s %14s %14s %6s %5s %-4s %10s %10s %6s %10s %10s\n"
printf "$format" picture mode file_KB decode_Ir program_Ir ratio goal met decode_ms program_ms ratio heap_KB dec_heap_KB
for name in $names; do
  file=$pictures/$name.gif
  d_ir=$(instructions "$results/$name.decode.callgrind")
  p_ir=$(instructions "$results/$name.program.callgrind")
  r_ir=$(ratio "$p_ir" "$d_ir")
  goal=$(field "$name" 3)
  mode=$(cat "$results/$name.mode")
  met="-"
  if [ "$goal" != "-" ]; then
    if awk -v r="$r_ir" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then met=yes; else met=NO; failed=1; misses="$misses $name"; fi
  fi
  d_ms="-" p_ms="-" r_ms="-"
  [ -s "$results/$name.wall" ] && read -r d_ms p_ms r_ms < "$results/$name.wall"
  printf "$format" "$name" "$mode" "$(( $(stat -c %s "$file") / 1024 ))" "$d_ir" "$p_ir" "$r_ir" \
    "$goal" "$met" "$d_ms" "$p_ms" "$r_ms" \
    "$(kb "$(heap_peak "$results/$name.program.massif")")" "$(kb "$(heap_peak "$results/$name.decode.massif")")"
done

echo
heap_of() { heap_peak "$results/$1.program.massif"; }
largest=photo-8000x8000-256
[ "$quick" = 1 ] && largest=photo-4000x3000-256
small=$(heap_of photo-1x1-256)
big=$(heap_of "$largest")
growth=$(( big - small ))
if [ "${growth#-}" -le 8192 ]; then verdict=yes; else verdict=NO; failed=1; fi
echo "heap peak, $largest against photo-1x1-256: $big - $small = $growth bytes (goal: within 8 KB): $verdict"
one=$(heap_of anim-320x200-1frame)
many=$(heap_of anim-320x200-200frames)
if [ "$many" -le "$one" ]; then verdict=yes; else verdict=NO; failed=1; fi
echo "heap peak, 200 frames against 1 frame: $many against $one bytes (goal: no more): $verdict"
# The same frames with and without tables of their own: what the colour maps cost.
with=$(instructions "$results/anim-320x200-200frames.program.callgrind")
without=$(instructions "$results/anim-320x200-200global.program.callgrind")
d_with=$(instructions "$results/anim-320x200-200frames.decode.callgrind")
d_without=$(instructions "$results/anim-320x200-200global.decode.callgrind")
maps=$(( (with - d_with) - (without - d_without) ))
echo "colour maps, 200 frames with tables of their own against the global table only:" \
  "$maps instructions beyond decoding, $(( maps / 199 )) a frame after the first"

# The function-level profile of every picture whose instruction goal was missed.
for name in $misses; do
  callgrind_annotate "$results/$name.program.callgrind" 2>/dev/null > "$results/$name.program.profile" || true
  echo
  echo "$name: the program's top functions by own instructions ($results/$name.program.profile):"
  awk '/file:function/ { on = 1; getline; next } on && NF { print; if (++n == 8) exit }' \
    "$results/$name.program.profile" | sed 's/ \[[^]]*\]$//' | cut -c1-150
done
exit "$failed"
