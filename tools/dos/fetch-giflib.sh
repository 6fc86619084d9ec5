#!/bin/sh
# Unpacks Debian's giflib source package into the given folder (default: third_party/ at the
# top of the tree) for the DOS build, adding a deb-src entry to APT when none is there. Run
# by tools/bootstrap.sh, which says in GIFVIEW_AS_ROOT how to act as root: empty (already
# root), sudo, or none. Prints the path of the unpacked source tree.
#
# With --root-commands it changes nothing and prints the commands root has to run before the
# source can be fetched (the deb-src entry and the update of APT's indexes), or nothing.
set -eu

top=$(cd "$(dirname "$0")/../.." && pwd)
print_only=false
if [ "${1:-}" = --root-commands ]; then
    print_only=true
    shift
fi
dest=${1:-$top/third_party}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

found=$(find "$dest" -maxdepth 2 -name dgif_lib.c -print 2>/dev/null | head -n 1)
if [ -n "$found" ]; then
    $print_only || dirname "$found"
    exit 0
fi

# The deb-src twin of the first Debian entry, as the shell command that writes it. The entry
# must name the same key as the binary entry of the same archive, or APT refuses both; Debian
# 12 keeps that entry in deb822 form in debian.sources.
deb_src_command() {
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    key=$(sed -n 's/^Signed-By: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    if [ -n "$key" ]; then
        printf '%s\n' "printf 'Types: deb-src\\nURIs: http://deb.debian.org/debian\\nSuites: $suite\\nComponents: main\\nSigned-By: $key\\n' > /etc/apt/sources.list.d/gifview-deb-src.sources"
    else
        printf '%s\n' "echo 'deb-src http://deb.debian.org/debian $suite main' > /etc/apt/sources.list.d/gifview-deb-src.list"
    fi
}

if $print_only; then
    apt-get source --print-uris giflib >/dev/null 2>&1 || printf '%s\n' "$(deb_src_command) && apt-get update"
    exit 0
fi

if [ -z "${GIFVIEW_AS_ROOT+set}" ]; then
    if [ "$(id -u)" -eq 0 ]; then GIFVIEW_AS_ROOT=""; elif command -v sudo >/dev/null 2>&1; then GIFVIEW_AS_ROOT=sudo; else GIFVIEW_AS_ROOT=none; fi
fi
as_root=$GIFVIEW_AS_ROOT

if ! command -v dpkg-source >/dev/null 2>&1; then
    echo "fetch-giflib: dpkg-source is missing: install Debian's dpkg-dev (tools/bootstrap.sh does)" >&2
    exit 1
fi

# apt-get source needs source indexes: add a deb-src twin of the first Debian entry.
if ! apt-get source --print-uris giflib >/dev/null 2>&1; then
    if [ "$as_root" = none ]; then
        echo "fetch-giflib: APT has no deb-src entry, and adding one needs root or sudo. As root, run:" >&2
        printf '  %s\n' "$(deb_src_command) && apt-get update" >&2
        echo "then run this again." >&2
        exit 1
    fi
    $as_root sh -c "$(deb_src_command)"
    $as_root apt-get update >&2
fi

cd "$dest"
apt-get source --download-only giflib >&2
dsc=$(ls giflib_*.dsc | head -n 1)
dpkg-source --no-check -x "$dsc" >&2
found=$(find "$dest" -maxdepth 2 -name dgif_lib.c -print | head -n 1)
if [ -z "$found" ]; then
    echo "fetch-giflib: no dgif_lib.c after unpacking $dsc" >&2
    exit 1
fi
dirname "$found"
