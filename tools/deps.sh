#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) Tarvel needs.
# Only what is missing is installed; sudo is used when not running as root.
set -euo pipefail

build_pkgs=(cmake ninja-build g++ pkg-config make qt6-base-dev qt6-base-dev-tools libgl-dev
            libxcb1-dev libxcb-shape0-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxcb-damage0-dev libgtest-dev libgmock-dev
            libbenchmark-dev fonts-dejavu-core fonts-liberation dpkg-dev qt6-l10n-tools qt6-tools-dev
            qt6-translations-l10n libwayland-dev libxkbcommon-dev
            wayland-protocols)
# gio and desktop-file-validate check the log-on start entries; clang with its runtime builds the fuzzers;
# python3 reads the translation files in the lint; util-linux's unshare gives the full-disk test a small file
# system of its own; tesseract reads tooltips and menus off the screen, in each shipped language, and xterm is a
# program to work in under a locked instrument; herbstluftwm raises fullscreen windows over everything; headless
# sway and kwin_wayland with Xwayland are Wayland sessions, foot a window on them and grim sway's screenshots;
# the desktop portal with its KDE part grants global shortcuts on kwin's.
test_pkgs=(clang-format clang-tidy git desktop-file-utils appstream xvfb openbox xdotool xclip imagemagick wmctrl
           x11-utils x11-xserver-utils bc xfwm4 xfce4-panel icewm metacity trayer picom dbus-daemon xfconf
           libglib2.0-bin clang libclang-rt-14-dev util-linux tesseract-ocr tesseract-ocr-eng tesseract-ocr-deu
           tesseract-ocr-fra xterm herbstluftwm lintian man-db python3 sway xwayland foot grim qt6-wayland
           kwin-wayland dbus-bin xdg-desktop-portal xdg-desktop-portal-kde)

pkgs=("${build_pkgs[@]}")
if [ "${1:-}" = "test" ]; then pkgs+=("${test_pkgs[@]}"); fi

missing=()
for p in "${pkgs[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
