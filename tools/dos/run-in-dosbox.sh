#!/bin/sh
# Shows GIF files with the DOS build in a DOSBox window:
#   tools/dos/run-in-dosbox.sh [-bev] FILE...
# The files' folder (that of the first file; all must share it) becomes drive D:, the folder
# with GIFVIEW.COM drive C:. DOS names are 8.3: longer names appear as DOSBox shortens them.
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

folder=$(cd "$(dirname "$1")" && pwd)
names=""
for file in "$@"; do
    if [ "$(cd "$(dirname "$file")" && pwd)" != "$folder" ]; then
        echo "run-in-dosbox: all files must be in one folder" >&2
        exit 1
    fi
    names="$names $(basename "$file")"
done

config=$(mktemp -t gifview-dosbox.XXXXXX)
trap 'rm -f "$config"' EXIT
cat >"$config" <<CONF
[sdl]
output=surface
[dosbox]
machine=$machine
[cpu]
core=dynamic
cycles=max
[mixer]
nosound=true
[autoexec]
mount c "$(dirname "$program")"
mount d "$folder"
d:
C:\\$(basename "$program")$options$names
exit
CONF
dosbox -conf "$config"
