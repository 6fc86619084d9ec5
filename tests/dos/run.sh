#!/bin/sh
# The DOS build's tests in DOSBox: messages and exit statuses headless, then screenshots under
# Xvfb compared with the Linux program's snapshots. Usage: tests/dos/run.sh [BUILD_FOLDER]
# (default build), after a build that made BUILD_FOLDER/dos/GIFVIEW.COM and BUILD_FOLDER/gifview.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
for need in "$build/dos/GIFVIEW.COM" "$build/dos/REDIR2.COM" "$build/dos/HEAPTEST.COM" \
            "$build/dos/VBECARD.COM" "$build/dos/GIFVIEW.ZIP" "$build/gifview"; do
    if [ ! -f "$need" ]; then
        echo "tests/dos/run.sh: $need is missing; build first" >&2
        exit 1
    fi
done
for tool in dosbox Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "tests/dos/run.sh: $tool is not installed" >&2; exit 1; }
done
# Debian's own Python with python3-pil compares the pictures.
if ! /usr/bin/python3 -c "import PIL" 2>/dev/null; then
    echo "tests/dos/run.sh: Debian's python3-pil is not installed (tools/bootstrap.sh installs it)" >&2
    exit 1
fi
status=0
/usr/bin/python3 "$here/dosbox_suite.py" "$build" || status=$?
# VBECARD.COM's profiles of every DOSBox card, and the release archive unpacked.
/usr/bin/python3 "$here/card_suite.py" "$build" || status=1
# Then every file of the shared corpus, when it is there (a few seconds).
corpus=$here/../../../shared/corpus
if [ -d "$corpus" ]; then
    "$here/corpus.sh" "$build" "$corpus" || status=1
fi
exit $status
