#!/usr/bin/env bash
# Installs what Tickvale needs to build, run and test on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev libqt6sql6-sqlite
    libqt6sql6-psql postgresql-15 postgresql-client-15 openssl
    libqt6opengl6-dev libgl1-mesa-dev libsqlite3-dev sqlite3
    fonts-liberation2 fonts-dejavu-core
    fonts-noto-cjk libxlsxwriter-dev python3-openpyxl qpdf
    xvfb xauth poppler-utils imagemagick python3-pil
    python3 python3-icalendar timewarrior help2man mdbtools-dev mdbtools dpkg-dev desktop-file-utils appstream lintian man-db groff-base bsdextrautils dbus at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
