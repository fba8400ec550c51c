#!/usr/bin/env bash
# Installs the Debian packages Verdalis needs to build, run and test, and the
# it_IT.UTF-8 locale the tests run under. Safe to run again. Packages are
# installed without their recommendations, so everything the program needs at
# run time on a bare system is named here too: the fonts ("Sans" is DejaVu
# Sans, "Arial" is Liberation Sans), the SVG loader of the picture library
# (the theme's check and radio marks are SVG), the icon themes, the MIME
# database and the toolkit's settings schemas.
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config
  libgtk-3-dev libcairo2-dev libpango1.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick procps openbox libx11-dev
  poppler-utils fonts-liberation2 fonts-dejavu-core fontconfig
  librsvg2-common adwaita-icon-theme hicolor-icon-theme shared-mime-info gsettings-desktop-schemas
  librsvg2-bin faketime xdg-utils desktop-file-utils clang-format
  cups printer-driver-cups-pdf
  dpkg-dev fakeroot file lintian appstream man-db gzip dbus-daemon dbus-session-bus-common
  libarchive-dev
  locales
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *\(it_IT.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  else
    $SUDO localedef -i it_IT -f UTF-8 it_IT.UTF-8
  fi
fi
