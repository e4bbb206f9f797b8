#!/usr/bin/env bash
# Installs the build into a scratch prefix as `make install` does, checks the desktop entry and the AppStream
# metadata, and starts the installed program from the prefix on a virtual display.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
prefix="$scratch/prefix"
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tarvel lib/tarvel/tarvel lib/tarvel/Tarvel.ini lib/tarvel/installer.ini lib/tarvel/default/default.ini \
         lib/tarvel/img/hand.ani share/applications/com.ostrabel.Tarvel.desktop \
         share/metainfo/com.ostrabel.Tarvel.metainfo.xml share/icons/hicolor/48x48/apps/tarvel.png \
         share/icons/hicolor/scalable/apps/tarvel.svg; do
    [ -e "$prefix/$f" ] || fail "missing $f"
done
# The shipped settings, not a developer's.
cmp -s "$prefix/lib/tarvel/Tarvel.ini" "$(dirname "$0")/../../data/Tarvel.ini" || fail "Tarvel.ini is not the shipped one"
desktop-file-validate "$prefix/share/applications/com.ostrabel.Tarvel.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/com.ostrabel.Tarvel.metainfo.xml" >/dev/null \
    || fail "metainfo"
[ "$("$prefix/bin/tarvel" --version)" = "Tarvel $("$build/app/tarvel" --version | cut -d' ' -f2)" ] || fail "--version"
"$prefix/bin/tarvel" --help | grep -q '^Usage: tarvel' || fail "--help"

n=170
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
export DISPLAY=":$n"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 0.5
mkdir -p "$scratch/home/.config"
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" "$prefix/bin/tarvel" >/dev/null 2>&1 &
app=$!
timeout 15 xdotool search --sync --onlyvisible --pid "$app" --name '^Tarvel [0-9]' >/dev/null \
    || fail "the installed program shows no instrument"
echo "installed and started from $prefix"
