#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks its file list, its
# declared dependencies and recommendations, renders its man pages and drives
# its bash completion through a table of command lines.
# Usage: package_contents.sh BUILD_DIR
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
    /usr/share/tickvale/team-store-security.sql \
    /usr/share/metainfo/org.tickvale.Tickvale.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/org.tickvale.Tickvale.svg \
    /usr/share/icons/hicolor/48x48/apps/org.tickvale.Tickvale.png \
    /usr/share/icons/hicolor/256x256/apps/org.tickvale.Tickvale.png \
    /usr/share/man/man1/Tickvale.1.gz /usr/share/man/man1/tickvale-cli.1.gz \
    /usr/share/man/man1/tickvale-handheld.1.gz /usr/share/man/man1/vorn-container.1.gz \
    /usr/share/bash-completion/completions/tickvale-cli \
    /usr/share/doc/tickvale/copyright /usr/share/doc/tickvale/changelog.gz \
    /usr/share/tickvale/help/pocketpctickvale.html; do
    grep -qx -- "$f" "$out/files" || { echo "missing from the package: $f" >&2; status=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libsqlite3-0 qt6-qpa-plugins libxlsxwriter4; do
    [[ ",$depends," == *", $d"[\ ,]* || ",$depends," == *",$d"[\ ,]* ]] ||
        { echo "not declared as a dependency: $d ($depends)" >&2; status=1; }
done
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ ",$recommends," == *libqt6sql6-psql[\ ,]* ]] ||
    { echo "the PostgreSQL driver libqt6sql6-psql is not recommended ($recommends)" >&2; status=1; }
[[ ",$recommends," == *xdg-utils[\ ,]* ]] ||
    { echo "xdg-utils, which opens the help, is not recommended ($recommends)" >&2; status=1; }

# The man pages, as man shows them: each has its sections, renders without
# warnings, and tickvale-cli's lists every command as an item of its own.
dpkg-deb -x "$deb" "$out/root"
man1="$out/root/usr/share/man/man1"
# The commands, as the packaged completion knows them from the option table.
# shellcheck source=/dev/null
source "$out/root/usr/share/bash-completion/completions/tickvale-cli"
for page in Tickvale tickvale-cli tickvale-handheld vorn-container; do
    file="$man1/$page.1.gz"
    [ -f "$file" ] || continue
    warnings=$(zcat "$file" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || { echo "man page $page: $warnings" >&2; status=1; }
    text=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$file" 2>/dev/null | col -bx)
    flat=$(tr -s ' \n' '  ' <<<"$text")
    grep -qE -- 'QStandardPaths|qt\.[a-z]+:' <<<"$text" &&
        { echo "man page $page holds the toolkit's messages" >&2; status=1; }
    for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES "EXIT STATUS" "SEE ALSO"; do
        grep -qx -- "$section" <<<"$text" ||
            { echo "man page $page has no section $section" >&2; status=1; }
    done
    if [ "$page" = tickvale-cli ]; then
        for command in $(_tickvale_cli_commands); do
            grep -qE -- "^ {7}$command( |\$)" <<<"$text" ||
                { echo "man page tickvale-cli does not list the command $command" >&2; status=1; }
        done
        for words in TICKVALE_STORE "Store=" ".pgpass" "60 seconds"; do
            grep -qF -- "$words" <<<"$flat" ||
                { echo "man page tickvale-cli does not mention $words" >&2; status=1; }
        done
    fi
    if [ "$page" = Tickvale ]; then
        for words in --store TICKVALE_STORE "Store=" ".pgpass" --version; do
            grep -qF -- "$words" <<<"$flat" ||
                { echo "man page Tickvale does not mention $words" >&2; status=1; }
        done
    fi
done

# The completion as packaged, through the table of command lines, against the
# built program's help.
here="$(cd "$(dirname "$0")" && pwd)"
"$here/completion_cases.sh" "$out/root/usr/share/bash-completion/completions/tickvale-cli" \
    "$(cd "$build" && pwd)/bin/tickvale-cli" >/dev/null || status=1
exit $status
