#!/usr/bin/env bash
# Regenerates the control's built-in picture: a soft, seamless frosted-paper texture that
# stays quiet behind text. The blur wraps at the edges, so tiles meet without a seam.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 100x100 xc:gray50 -seed 7 +noise Random -channel G -separate +channel \
    -virtual-pixel tile -blur 0x7 -auto-level \
    \( -size 100x100 xc:gray50 -seed 11 +noise Random -channel G -separate +channel \
       -virtual-pixel tile -blur 0x1.2 -auto-level \) \
    -compose blend -define compose:args=80,20 -composite -auto-level "$tmp/soft.png"
convert "$tmp/soft.png" \( -size 1x2 gradient:'#d3dfe9'-'#f7f9fc' \) -clut \
    -dither None -colors 64 default.gif
