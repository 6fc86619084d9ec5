#!/bin/sh
# Shows GIF files with the DOS build in a DOSBox window:
#   tools/dos/run-in-dosbox.sh [-bev] FILE...
# Each file is copied under an 8.3 name (LONG_B~1.GIF for long_board_photo.gif) into a folder
# that becomes drive D:; the folder with GIFVIEW.COM is drive C:. The picture is shown at 4:3,
# as on a PC monitor, in a window that fits the desktop. DOS's command line holds 126
# characters: more files than fit are shown by several runs of GIFVIEW.COM, one after the
# other, in the order given (Escape ends the run it is pressed in).
# Environment: GIFVIEW_COM (default build/dos/GIFVIEW.COM), DOSBOX_MACHINE (default svga_s3;
# also svga_et4000, vgaonly, ega, cga ...).
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
program=${GIFVIEW_COM:-$top/build/dos/GIFVIEW.COM}
machine=${DOSBOX_MACHINE:-svga_s3}
if [ ! -f "$program" ]; then
    echo "run-in-dosbox: $program not found; build first (cmake -S . -B build && cmake --build build)" >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run-in-dosbox: no desktop to show DOSBox on (DISPLAY and WAYLAND_DISPLAY are not set)" >&2
    exit 1
fi

options=""
while [ $# -gt 0 ]; do
    case $1 in
        -) options="$options -"; shift; break ;;
        -*) options="$options $1"; shift ;;
        *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: tools/dos/run-in-dosbox.sh [-bev] FILE..." >&2
    exit 1
fi

work=$(mktemp -d -t gifview-dosbox.XXXXXX)
dosbox_pid=""
trap 'rm -rf "$work"' EXIT
# Ended by a signal: DOSBox goes too, then the copies.
trap '[ -z "$dosbox_pid" ] || kill "$dosbox_pid" 2>/dev/null; exit 143' INT TERM HUP
mkdir "$work/d"

# A DOS name for a file: the name itself when it is 8.3 already, else the first letters or
# digits of its stem, ~ and a number, eight at most together, and the first three of its
# extension.
dos_name() {
    base=$1
    case $base in
        *.*) stem=${base%.*}; extension=${base##*.} ;;
        *) stem=$base; extension="" ;;
    esac
    stem=$(printf '%s' "$stem" | tr '[:lower:]' '[:upper:]' | tr -cd 'A-Z0-9_-')
    extension=$(printf '%s' "$extension" | tr '[:lower:]' '[:upper:]' | tr -cd 'A-Z0-9_-' | cut -c1-3)
    dot=${extension:+.}
    plain="$stem$dot$extension"
    if [ "$plain" = "$(printf '%s' "$base" | tr '[:lower:]' '[:upper:]')" ] && [ ${#stem} -ge 1 ] &&
        [ ${#stem} -le 8 ] && [ ! -e "$work/d/$plain" ]; then
        echo "$plain"
        return
    fi
    n=1
    while :; do
        short=$(printf '%s' "${stem:-FILE}" | cut -c1-$((7 - ${#n})))
        [ -e "$work/d/$short~$n$dot$extension" ] || break
        n=$((n + 1))
    done
    echo "$short~$n$dot$extension"
}

# The runs of GIFVIEW.COM, one autoexec line each, every one within DOS's command line.
command="C:\\$(basename "$program")"
longest_tail=126
runs=""
tail=""
run_count=0
add_name() {
    if [ -n "$tail" ] && [ $((${#options} + ${#tail} + 1 + ${#1})) -gt $longest_tail ]; then
        runs="$runs$command$options$tail
"
        run_count=$((run_count + 1))
        tail=""
    fi
    tail="$tail $1"
}
for file in "$@"; do
    if [ ! -f "$file" ]; then
        # GIFVIEW.COM says so itself: "Cannot open file".
        add_name "$(basename "$file" | tr '[:lower:]' '[:upper:]' | tr -cd 'A-Z0-9_.~-' | cut -c1-12)"
        continue
    fi
    name=$(dos_name "$(basename "$file")")
    cp "$file" "$work/d/$name"
    [ "$name" = "$(basename "$file" | tr '[:lower:]' '[:upper:]')" ] || echo "run-in-dosbox: $file is D:\\$name" >&2
    add_name "$name"
done
runs="$runs$command$options$tail"
run_count=$((run_count + 1))
if [ "$run_count" -gt 1 ]; then
    echo "run-in-dosbox: $# files, more than DOS's command line holds: shown by $run_count runs of GIFVIEW.COM, one after the other (Escape ends the run it is pressed in)" >&2
fi

# A 4:3 window of about four fifths of the desktop's height, narrower when the desktop is.
window=original
size=$(xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
if [ -n "$size" ]; then
    set -- $size
    height=$(($2 * 4 / 5))
    width=$((height * 4 / 3))
    if [ "$width" -gt $(($1 * 9 / 10)) ]; then
        width=$(($1 * 9 / 10))
        height=$((width * 3 / 4))
    fi
    window=${width}x${height}
fi

cat >"$work/dosbox.conf" <<CONF
[sdl]
output=opengl
windowresolution=$window
[render]
aspect=true
[dosbox]
machine=$machine
[cpu]
core=dynamic
cycles=max
[mixer]
nosound=true
[autoexec]
mount c "$(dirname "$program")"
mount d "$work/d"
d:
$runs
exit
CONF
dosbox -conf "$work/dosbox.conf" &
dosbox_pid=$!
wait "$dosbox_pid"
