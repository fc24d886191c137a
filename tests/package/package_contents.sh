#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks its file list and
# declared dependencies.  Usage: package_contents.sh BUILD_DIR
set -euo pipefail
build="${1:-${TICKVALE_BUILD_DIR:-}}"
[ -n "$build" ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/tickvale_*.deb)
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$out/files"

status=0
for f in \
    /usr/bin/Tickvale /usr/bin/tickvale-cli /usr/bin/tickvale-handheld \
    /usr/lib/tickvale/libVorn_Tilo.so /usr/lib/tickvale/libadofiltr.so /usr/lib/tickvale/libtv_rapi.so \
    /usr/lib/tickvale/libtv_clireport.so \
    /usr/share/applications/org.tickvale.Tickvale.desktop \
    /usr/share/metainfo/org.tickvale.Tickvale.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.tickvale.Tickvale.svg \
    /usr/share/icons/hicolor/48x48/apps/org.tickvale.Tickvale.png \
    /usr/share/icons/hicolor/256x256/apps/org.tickvale.Tickvale.png \
    /usr/share/man/man1/Tickvale.1.gz /usr/share/man/man1/tickvale-cli.1.gz \
    /usr/share/man/man1/tickvale-handheld.1.gz \
    /usr/share/bash-completion/completions/tickvale-cli \
    /usr/share/doc/tickvale/copyright /usr/share/doc/tickvale/changelog.gz \
    /usr/share/doc/tickvale/pocketpctickvale.html; do
    grep -qx -- "$f" "$out/files" || { echo "missing from the package: $f" >&2; status=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libsqlite3-0 qt6-qpa-plugins; do
    [[ ",$depends," == *", $d"[\ ,]* || ",$depends," == *",$d"[\ ,]* ]] ||
        { echo "not declared as a dependency: $d ($depends)" >&2; status=1; }
done
exit $status
