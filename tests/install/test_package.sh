#!/usr/bin/env bash
# Builds the Debian package, checks its metadata, its contents and lintian's verdict, installs it into a scratch
# root with dpkg, runs the program and reads the manual page from there, and removes it again.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null 2>&1) || fail "cpack"
deb=$(ls "$scratch"/out/tarvel_*_*.deb)
version=$("$build/app/tarvel" --version | cut -d' ' -f2)
[ "$(basename "$deb")" = "tarvel_${version}_$(dpkg --print-architecture).deb" ] || fail "package name $(basename "$deb")"

info=$(dpkg-deb -I "$deb")
for field in "Package: tarvel" "Version: $version" "Section: graphics"; do
    grep -q "^ $field\$" <<<"$info" || fail "control lacks \"$field\""
done
# The libraries come from the binary, not from a list kept by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libxcb-shape0 libxcb-shm0 libc6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/tarvel ./usr/lib/tarvel/tarvel ./usr/lib/tarvel/Tarvel.ini ./usr/lib/tarvel/default/default.ini \
         ./usr/share/man/man1/tarvel.1.gz ./usr/share/doc/tarvel/copyright ./usr/share/doc/tarvel/changelog.gz \
         ./usr/share/applications/com.ostrabel.Tarvel.desktop ./usr/share/metainfo/com.ostrabel.Tarvel.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/tarvel.png; do
    grep -q " $f\( \|\$\)" <<<"$contents" || fail "package lacks $f"
done
lintian --fail-on error "$deb" >"$scratch/lintian.txt" 2>&1 || { cat "$scratch/lintian.txt" >&2; fail "lintian"; }

# A root of its own with an empty package database; the libraries the package needs are the machine's.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/usr/bin"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$deb" >/dev/null 2>&1 \
    || fail "dpkg -i"
[ "$("$root/usr/bin/tarvel" --version)" = "Tarvel $version" ] || fail "--version from the package"
# The translations travel inside the program.
LANGUAGE=de "$root/usr/bin/tarvel" --help | grep -q '^Aufruf: tarvel' || fail "--help in German from the package"
page=$(MANWIDTH=80 man -l -P cat "$root/usr/share/man/man1/tarvel.1.gz" 2>/dev/null)
for text in "NAME" "measure" "OPTIONS" "KEYS" "FILES" "XDG_CONFIG_HOME" "LANGUAGE" "EXIT STATUS"; do
    grep -q -- "$text" <<<"$page" || fail "manual page lacks \"$text\""
done

dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -r tarvel >/dev/null 2>&1 \
    || fail "dpkg -r"
left=""
[ -d "$root/usr" ] && left=$(find "$root/usr" -mindepth 1 \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "left behind after removal: $left"
echo "package ok: $(basename "$deb")"
