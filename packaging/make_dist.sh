#!/bin/bash
# Builds the distribution folder: disk1/ (install.inf, tervix-install and the first files) and,
# when the files do not fit one disk, disk2/ with the rest, so that installing shows the
# insert-disk prompt only when the second disk is not beside the first.
# Usage: make_dist.sh BIN_DIR DIST_DIR   (TERVIX_DISK_BYTES: the size of one disk)
set -euo pipefail

bin=${1:?usage: make_dist.sh BIN_DIR DIST_DIR}
dist=${2:?usage: make_dist.sh BIN_DIR DIST_DIR}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
disk_bytes=${TERVIX_DISK_BYTES:-1457664}  # a 1.44 MB floppy

for program in tervix tervix-install tervix-batch tervix-progman zdepth quantix pixport; do
    [ -x "$bin/$program" ] || { echo "make_dist: $bin/$program is missing (build first)" >&2; exit 1; }
done

bash "$here/make_palettes.sh" "$repo/resources"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
rm -rf "$dist"
mkdir -p "$dist/disk1"

# [section]  disk-relative path  source  description  (one line per file, in copy order)
files=()
add() { files+=("$1|$2|$3|$4"); }
for program in tervix tervix-batch zdepth quantix pixport tervix-progman; do
    strip -o "$stage/$program" "$bin/$program" 2>/dev/null || cp "$bin/$program" "$stage/$program"
    add program.files "$program" "$stage/$program" "$program"
done
[ -e "$repo/resources/tervix.png" ] || python3 "$here/make_icon.py" "$repo/resources/tervix.png"
add program.files tervix.png "$repo/resources/tervix.png" "TERVIX icon"
add program.files tervix.pal "$repo/resources/tervix.pal" "Depth palette"
add program.files tervix.gpl "$repo/resources/tervix.gpl" "Depth palette"
for page in "$repo"/resources/help/*; do
    add help.files "help/${page##*/}" "$page" "Help: ${page##*/}"
done
for sample in letters.bmp marble.bmp marble.tga sphere.tga sunset.klr; do
    add sample.files "samples/$sample" "$repo/samples/$sample" "Sample: $sample"
done

# The installer and its script open disk 1; each file goes there while there is room, else
# to disk 2 (first fit, so the disks' items are listed out of order).
strip -o "$dist/disk1/tervix-install" "$bin/tervix-install" 2>/dev/null ||
    cp "$bin/tervix-install" "$dist/disk1/tervix-install"
used=$(stat -c %s "$dist/disk1/tervix-install")
sources=()
for entry in "${files[@]}"; do IFS='|' read -r _ _ source _ <<<"$entry"; sources+=("$source"); done
mapfile -t sizes < <(stat -c %s "${sources[@]}")
total=0
index=0
declare -A sections
for entry in "${files[@]}"; do
    IFS='|' read -r section path source description <<<"$entry"
    size=${sizes[index]}
    index=$((index + 1))
    total=$((total + size))
    disk=1
    if [ $((used + size)) -gt "$disk_bytes" ]; then disk=2; else used=$((used + size)); fi
    folder=$dist/disk$disk/$path
    folder=${folder%/*}
    [ -d "$folder" ] || mkdir -p "$folder"
    cp -p "$source" "$dist/disk$disk/$path"
    sections[$section]+="$disk:$path,\"$description\""$'\r\n'
done

{
    printf '; TERVIX distribution script\r\n'
    printf '[data]\r\ndefdir=~/tervix\r\n'
    printf '[needed.space]\r\nminspace=%d\r\n' $((total + 1000000))
    printf '[disks]\r\n1=.,"TERVIX Disk 1"\r\n2=../disk2,"TERVIX Disk 2"\r\n'
    printf '[app.copy.sections]\r\n#program.files,0:\r\n#help.files,0:help\r\n#sample.files,0:samples\r\n'
    for section in program.files help.files sample.files; do
        printf '[%s]\r\n%s' "$section" "${sections[$section]}"
    done
    printf '[progman.groups]\r\nTERVIX,1\r\n'
    printf '[TERVIX]\r\n'
    printf 'TERVIX,tervix,tervix.png,0\r\n'
    printf '"TERVIX Help",help/index.html,tervix.png,0\r\n'
    printf '"Converters Guide",help/converters.html,tervix.png,0\r\n'
    printf '"Depth Palette",tervix.gpl,tervix.png,0\r\n'
    printf '"Sample Depth Image",samples/letters.bmp,tervix.png,0\r\n'
} >"$dist/disk1/install.inf"

echo "make_dist: $dist/disk1$([ -d "$dist/disk2" ] && echo " and $dist/disk2") ready;" \
     "run $dist/disk1/tervix-install to install"
