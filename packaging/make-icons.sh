#!/usr/bin/env bash
# Renders the PNG sizes of the icon from its SVG (needs rsvg-convert, librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for s in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$s" -h "$s" tickvale-icon.svg -o "tickvale-icon-$s.png"
done
