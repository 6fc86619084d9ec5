#!/bin/sh
# Every file of the shared GIF corpus through the DOS build in DOSBox, headless: each must end
# by itself with exit status 0 and "Invalid file NAME" or no message, and agree with the Linux
# program's outcomes when tests/corpus/outcomes.tsv is there. Skips when the corpus is absent.
# Usage: tests/dos/corpus.sh [BUILD_FOLDER [CORPUS_FOLDER]] (default build and ../shared/corpus
# beside the repository).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
corpus=${2:-$here/../../../shared/corpus}
if [ ! -d "$corpus" ]; then
    echo "tests/dos/corpus.sh: no corpus at $corpus; skipped"
    exit 0
fi
for need in "$build/dos/GIFVIEW.COM" "$build/dos/REDIR2.COM"; do
    if [ ! -f "$need" ]; then
        echo "tests/dos/corpus.sh: $need is missing; build first" >&2
        exit 1
    fi
done
command -v dosbox >/dev/null || { echo "tests/dos/corpus.sh: dosbox is not installed" >&2; exit 1; }
exec /usr/bin/python3 "$here/corpus_suite.py" "$build" "$corpus"
