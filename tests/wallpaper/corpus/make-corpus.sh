#!/usr/bin/env bash
# Remakes the corpus: the SVG sources taken from Debian packages, exported by Inkscape and by
# LibreOffice Draw (both from Debian 12) to EMF and WMF. Needs inkscape and libreoffice-draw
# installed; the exports depend on their versions (README.md names those used).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$here/svg" "$here/inkscape" "$here/libreoffice"
for f in gradient glass i18n flow-go; do
    cp /usr/share/inkscape/examples/$f.svg "$here/svg/$f.svg"
done
zcat /usr/share/inkscape/examples/tiger.svgz > "$here/svg/tiger.svg"
cp /usr/share/icons/hicolor/scalable/apps/org.inkscape.Inkscape.svg "$here/svg/inkscape-icon.svg"
cp /usr/share/icons/hicolor/scalable/apps/gvim.svg "$here/svg/gvim.svg"

for svg in "$here"/svg/*.svg; do
    name=$(basename "$svg" .svg)
    inkscape "$svg" --export-filename="$here/inkscape/$name.emf"
    inkscape "$svg" --export-filename="$here/inkscape/$name.wmf"
    cp "$svg" "$work/"
done
soffice --headless --convert-to emf --outdir "$work" "$work"/*.svg
soffice --headless --convert-to wmf --outdir "$work" "$work"/*.svg
# The office suite's exports kept here: the rest are large (its gradient drawing comes out at
# 35 MB as EMF and 79 MB as WMF).
for f in tiger.emf glass.emf gvim.emf gvim.wmf i18n.emf i18n.wmf inkscape-icon.emf \
         flow-go.emf flow-go.wmf; do
    cp "$work/$f" "$here/libreoffice/$f"
done

# The office suite's drawings of one record family each (make-drawings.py), exported to WMF and
# EMF, with its own PNG of each page to compare with.
python3 "$here/make-drawings.py" "$here/odg"
office=(soffice "-env:UserInstallation=file://$work/profile" --headless)
for kind in wmf emf; do
    "${office[@]}" --convert-to "$kind" --outdir "$here/libreoffice" "$here"/odg/*.fodg
done
"${office[@]}" --convert-to png --outdir "$here/odg" "$here"/odg/*.fodg
