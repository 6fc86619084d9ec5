#!/bin/sh
# Sets a Debian 12 machine up for the build and the tests: installs the Debian packages that
# are missing, then fetches giflib's source for the DOS build and the npm package `emulators`
# (DOSBox-X in WebAssembly, for the DOSBox-X suite and the web page) into third_party/, so
# that configuring needs no network. Installing takes root: the script runs as root, or as a user
# with sudo; where neither can install, it says what to install and stops.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)

packages="cmake g++ make binutils pkg-config libgif-dev libpng-dev libgtest-dev \
imagemagick valgrind clang libclang-rt-14-dev dosbox xvfb xdotool dpkg-dev libsdl2-dev tmux python3-pil python3-unicorn console-data \
x11-utils openbox libchafa-dev libsixel-bin xterm groff-base desktop-file-utils \
nodejs chromium seabios"
# Debian's npm, unless the installed node brings an npm of its own (as NodeSource's does,
# whose nodejs conflicts with Debian's npm).
command -v npm >/dev/null 2>&1 || packages="$packages npm"

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  as_root="none"
fi

cannot_install() {
  echo "tools/bootstrap.sh: $1 needs root, and this user has no sudo. As root, run:" >&2
  echo "  $2" >&2
  echo "then run tools/bootstrap.sh again." >&2
  exit 1
}

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  install="apt-get update && apt-get install -y --no-install-recommends$missing"
  [ "$as_root" = none ] && cannot_install "installing$missing" "$install"
  echo "Installing:$missing"
  if ! { $as_root apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing; }; then
    echo "tools/bootstrap.sh: could not install$missing; as root, run:" >&2
    echo "  $install" >&2
    exit 1
  fi
fi

GIFVIEW_AS_ROOT=$as_root "$top/tools/dos/fetch-giflib.sh" "$top/third_party" >/dev/null
"$top/tools/fetch-emulators.sh" "$top/third_party/npm" >/dev/null
