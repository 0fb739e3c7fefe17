#!/bin/bash
# Writes the depth palettes into DIR when they are missing: tervix.pal (RIFF palette) and
# tervix.gpl (GIMP palette) with the sixteen colours of the depth levels 0, 16, ..., 240.
# Usage: make_palettes.sh DIR
set -euo pipefail
dir=${1:?usage: make_palettes.sh DIR}
colors=(
    "0 0 0 Depth 0" "128 0 0 Depth 16" "0 128 0 Depth 32" "128 128 0 Depth 48"
    "0 0 128 Depth 64" "128 0 128 Depth 80" "0 128 128 Depth 96" "128 128 128 Depth 112"
    "192 192 192 Depth 128" "255 0 0 Depth 144" "0 255 0 Depth 160" "255 255 0 Depth 176"
    "0 0 255 Depth 192" "255 0 255 Depth 208" "0 255 255 Depth 224" "255 255 255 Depth 240"
)
if [ ! -e "$dir/tervix.gpl" ]; then
    {
        printf 'GIMP Palette\nName: TERVIX depth levels\nColumns: 4\n#\n'
        for c in "${colors[@]}"; do
            read -r r g b name <<<"$c"
            printf '%3d %3d %3d\t%s\n' "$r" "$g" "$b" "$name"
        done
    } >"$dir/tervix.gpl"
fi
if [ ! -e "$dir/tervix.pal" ]; then
    # "RIFF", size, "PAL ", "data", size, version 0x0300, 16 entries of red, green, blue, flags.
    byte() { printf "\\$(printf '%03o' "$1")"; }
    {
        printf 'RIFF'; byte 80; byte 0; byte 0; byte 0
        printf 'PAL data'; byte 68; byte 0; byte 0; byte 0
        byte 0; byte 3; byte 16; byte 0
        for c in "${colors[@]}"; do
            read -r r g b _ <<<"$c"
            byte "$r"; byte "$g"; byte "$b"; byte 0
        done
    } >"$dir/tervix.pal"
fi
