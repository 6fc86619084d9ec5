#!/bin/sh
# Sets a Debian 12 machine up for the build and the tests: installs the Debian packages that
# are missing, then fetches giflib's source for the DOS build and the npm package `emulators`
# (DOSBox-X in WebAssembly, for the DOSBox-X suite and the web page) into third_party/, so
# that configuring needs no network. Installing takes root: the script runs as root, or as a
# user with sudo. Where neither can, it prints once every command that root has to run, and
# ends with status 0 when the Linux viewer can be built meanwhile (without the DOS program,
# which configuring then leaves out, saying why), else with status 1.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)

packages="cmake g++ make binutils pkg-config libgif-dev libpng-dev libgtest-dev \
imagemagick valgrind clang libclang-rt-14-dev dosbox xvfb xdotool dpkg-dev libsdl2-dev tmux python3-pil python3-unicorn console-data \
x11-utils openbox libchafa-dev libsixel-bin xterm groff-base desktop-file-utils \
nodejs chromium seabios ffmpeg gifsicle"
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

# What the Linux viewer's own build needs; the rest is for the DOS build and the tests.
viewer_packages="cmake g++ make pkg-config libgif-dev libpng-dev libchafa-dev libgtest-dev"

is_installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=""
for p in $packages; do
  is_installed "$p" || missing="$missing $p"
done
root_commands=""
if [ -n "$missing" ]; then
  install="apt-get update && apt-get install -y --no-install-recommends$missing"
  if [ "$as_root" = none ]; then
    root_commands="$install"
  fi
fi
if [ -n "$missing" ] && [ "$as_root" != none ]; then
  echo "Installing:$missing"
  if ! { $as_root apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing; }; then
    echo "tools/bootstrap.sh: could not install$missing; as root, run:" >&2
    echo "  $install" >&2
    exit 1
  fi
fi

# giflib's source, for the DOS build. Without root, APT may first need a deb-src entry, which
# only root can add: its command joins the others.
if [ "$as_root" = none ]; then
  entry=$("$top/tools/dos/fetch-giflib.sh" --root-commands "$top/third_party")
  [ -n "$entry" ] && root_commands="${root_commands:+$root_commands
}$entry"
fi
if [ -z "$root_commands" ]; then
  GIFVIEW_AS_ROOT=$as_root "$top/tools/dos/fetch-giflib.sh" "$top/third_party" >/dev/null
  "$top/tools/fetch-emulators.sh" "$top/third_party/npm" >/dev/null
else
  echo "tools/bootstrap.sh: this user has neither root nor sudo. As root, run:" >&2
  printf '%s\n' "$root_commands" | sed 's/^/  /' >&2
  echo "then run tools/bootstrap.sh again." >&2
  viewer_missing=""
  for p in $viewer_packages; do
    is_installed "$p" || viewer_missing="$viewer_missing $p"
  done
  if [ -n "$viewer_missing" ]; then
    echo "The Linux viewer cannot be built before that: it needs$viewer_missing." >&2
    exit 1
  fi
  echo "Meanwhile the Linux viewer builds, without the DOS program." >&2
fi
