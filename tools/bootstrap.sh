#!/bin/sh
# Installs the Debian packages the build and the tests need, asking apt only for what is missing.
set -eu

packages="cmake g++ make binutils pkg-config libgif-dev libpng-dev libgtest-dev \
imagemagick valgrind clang libclang-rt-14-dev dosbox xvfb xdotool dpkg-dev libsdl2-dev tmux python3-pil console-data \
libchafa-dev libsixel-bin xterm"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
