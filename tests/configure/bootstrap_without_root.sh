#!/bin/sh
# tools/bootstrap.sh run by a user with neither root nor sudo, on a machine whose APT has no
# deb-src entry: every command root has to run comes in one message, once, and the status
# is 0 when the Linux viewer can be built meanwhile. Fake id, dpkg-query and apt-get stand in
# for the machine's; nothing is installed. Usage: bootstrap_without_root.sh SOURCE_DIR WORK_DIR
set -eu
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin" "$work/tree/tools/dos"
cp "$source/tools/bootstrap.sh" "$work/tree/tools/"
cp "$source/tools/dos/fetch-giflib.sh" "$work/tree/tools/dos/"
for tool in sh grep sed find head dirname mkdir cat; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
cat > "$work/bin/id" <<'END'
#!/bin/sh
echo 1000
END
# The packages named in FAKE_INSTALLED are installed.
cat > "$work/bin/dpkg-query" <<'END'
#!/bin/sh
for p in $FAKE_INSTALLED; do
    [ "$p" = "$3" ] && { echo "install ok installed"; exit 0; }
done
exit 1
END
# APT knows no source package; anything else it is asked is noted, and fails.
cat > "$work/bin/apt-get" <<'END'
#!/bin/sh
echo "$*" >> "$FAKE_APT_LOG"
exit 100
END
chmod +x "$work/bin/id" "$work/bin/dpkg-query" "$work/bin/apt-get"
viewer="cmake g++ make pkg-config libgif-dev libpng-dev libchafa-dev libgtest-dev"
status=0

# check NAME INSTALLED EXPECTED_STATUS TEXT...: each TEXT must be in the message once.
check() {
    name=$1
    installed=$2
    expected=$3
    shift 3
    rm -f "$work/apt.log"
    got=0
    env -i PATH="$work/bin" FAKE_INSTALLED="$installed" FAKE_APT_LOG="$work/apt.log" \
        sh "$work/tree/tools/bootstrap.sh" >"$work/out" 2>"$work/err" || got=$?
    problems=""
    [ "$got" -eq "$expected" ] || problems="$problems status $got, expected $expected;"
    for text in "$@"; do
        count=$(grep -c -F -e "$text" "$work/err" || true)
        [ "$count" -eq 1 ] || problems="$problems \"$text\" $count times;"
    done
    count=$(grep -c -F "As root, run:" "$work/err" || true)
    [ "$count" -eq 1 ] || problems="$problems \"As root, run:\" $count times;"
    if grep -v -e "--print-uris" "$work/apt.log" 2>/dev/null | grep -q .; then
        problems="$problems apt-get was asked to change something;"
    fi
    if [ -n "$problems" ]; then
        echo "FAIL $name:$problems the script said:"
        cat "$work/out" "$work/err"
        status=1
    else
        echo "PASS $name"
    fi
}

check nothing-installed "" 1 "  apt-get update && apt-get install -y --no-install-recommends cmake g++" \
    "/etc/apt/sources.list.d/gifview-deb-src" "The Linux viewer cannot be built before that"
check viewer-packages-installed "$viewer" 0 "apt-get install -y --no-install-recommends binutils" \
    "/etc/apt/sources.list.d/gifview-deb-src" "Meanwhile the Linux viewer builds, without the DOS program."
all="$(sed -n '/^packages="/,/"$/p' "$source/tools/bootstrap.sh" | sed 's/^packages="//; s/["\\]//g' | tr '\n' ' ') npm"
check everything-installed "$all" 0 "/etc/apt/sources.list.d/gifview-deb-src" \
    "Meanwhile the Linux viewer builds, without the DOS program."
if grep -q "apt-get install" "$work/err"; then
    echo "FAIL everything-installed: asked to install"; cat "$work/err"; status=1
fi
rm -rf "$work"
exit $status
