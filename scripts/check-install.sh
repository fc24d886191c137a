#!/usr/bin/env bash
# Installs a built tree into a staging folder and checks it as a user's machine
# would see it: the desktop entry and AppStream metadata validate, lintian
# finds no errors in the Debian package, and the
# installed programs start from a moved copy of the tree with the build folder
# out of the way.  Usage: scripts/check-install.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: $0 BUILD_DIR}"
work="$(mktemp -d)"
moved=""
cleanup() {
    [ -n "$moved" ] && [ -d "$moved" ] && mv "$moved" "$build"
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work/stage" >/dev/null
desktop-file-validate "$work/stage/share/applications/org.tickvale.Tickvale.desktop"
appstreamcli validate --no-net "$work/stage/share/metainfo/org.tickvale.Tickvale.metainfo.xml" >/dev/null

# The Debian package: lintian finds no errors in it.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
lintian --fail-on error --suppress-tags maintscript-calls-ldconfig "$work"/package/tickvale_*.deb

# Relocated: the tree moved after install, the build folder gone.
mv "$work/stage" "$work/relocated"
moved="$build.moved-away"
mv "$build" "$moved"
export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen TICKVALE_HOME="$work/data"
# A fresh user: nothing registered from an earlier build.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
root="$work/relocated"

"$root/bin/tickvale-cli" --help | grep '^Usage: tickvale-cli' >/dev/null
"$root/bin/tickvale-cli" add --user "Install Check" --task Setup --start 09:00 --stop 09:30 \
    --rate 60 >/dev/null
"$root/bin/tickvale-cli" list --all-dates | grep 'Install Check' >/dev/null
# The report loads its library from the private library folder; every other
# command starts without Qt's graphical side.
"$root/bin/tickvale-cli" report --all-dates --pdf "$work/report.pdf"
head -c 5 "$work/report.pdf" | grep -q '^%PDF-'
if readelf -d "$root/bin/tickvale-cli" | grep -E 'NEEDED.*libQt6(Gui|Widgets)' ||
    ldd "$root/bin/tickvale-cli" | grep -E 'libQt6(Gui|Widgets)'; then
    echo "The installed tickvale-cli links Qt's graphical side:" >&2
    exit 1
fi
"$root/bin/tickvale-handheld" --help >/dev/null

# The window program: still running after a few seconds means it started, loaded its
# control from the private library folder, and waits for the user.
"$root/bin/Tickvale" >"$work/window.log" 2>&1 &
pid=$!
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
    echo "The installed Tickvale stopped at start:" >&2
    cat "$work/window.log" >&2
    exit 1
fi
if grep -q 'without wallpaper' "$work/window.log"; then
    echo "The installed Tickvale did not find its wallpaper control:" >&2
    cat "$work/window.log" >&2
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "install check: passed"
