#!/bin/sh
# Installs the npm package `emulators` (DOSBox-X compiled to WebAssembly) at the version that
# tools/npm/package-lock.json pins, with its checksum, into the given folder (default:
# third_party/npm/ at the top of the tree), for the DOSBox-X suite and the web page. Needs
# node and npm (Debian's nodejs and npm; tools/bootstrap.sh installs them). Prints the path of
# the package's dist/ folder.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
dest=${1:-$top/third_party/npm}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
dist=$dest/node_modules/emulators/dist

if ! command -v npm >/dev/null 2>&1; then
    echo "fetch-emulators: npm is missing: install Debian's nodejs and npm (tools/bootstrap.sh does)" >&2
    exit 1
fi
if ! cmp -s "$top/tools/npm/package-lock.json" "$dest/package-lock.json" || [ ! -f "$dist/wdosbox-x.wasm" ]; then
    cp "$top/tools/npm/package.json" "$top/tools/npm/package-lock.json" "$dest/"
    if ! (cd "$dest" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null); then
        rm -f "$dest/package-lock.json"
        echo "fetch-emulators: npm could not install the package emulators into $dest" >&2
        exit 1
    fi
fi
echo "$dist"
