#!/bin/bash
# Builds the distribution folder: tervix-install and install.inf, and the package's files in
# disk1/, disk2/, ... (as many disks as the files need), so that installing shows the
# insert-disk prompt only for a disk whose folder is not beside the others, once per disk.
# Usage: make_dist.sh BIN_DIR DIST_DIR   (TERVIX_DISK_BYTES: the size of one disk)
set -euo pipefail

bin=${1:?usage: make_dist.sh BIN_DIR DIST_DIR}
dist=${2:?usage: make_dist.sh BIN_DIR DIST_DIR}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
disk_bytes=${TERVIX_DISK_BYTES:-1457664}  # a 1.44 MB floppy

programs=(tervix tervix-batch tervix-depth tervix-reveal zdepth quantix pixport tervix-progman)
for program in tervix-install "${programs[@]}"; do
    [ -x "$bin/$program" ] || { echo "make_dist: $bin/$program is missing (build first)" >&2; exit 1; }
done
command -v scdoc >/dev/null || { echo "make_dist: scdoc is missing (for the man pages)" >&2; exit 1; }

bash "$here/make_palettes.sh" "$repo/resources"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
rm -rf "$dist"
mkdir -p "$dist"

# [section]  file name  source  description  (one line per file, in copy order)
files=()
add() { files+=("$1|$2|$3|$4"); }
for program in "${programs[@]}"; do
    strip -o "$stage/$program" "$bin/$program" 2>/dev/null || cp "$bin/$program" "$stage/$program"
    add program.files "$program" "$stage/$program" "$program"
done
# What the desktop is told about tervix: its menu entry's comment, categories and the colour
# files it opens (the menu entry made for it takes them from the entry beside it), and the
# colour files' type.
add program.files tervix.desktop "$here/tervix.desktop" "Desktop entry"
add program.files tervix-mime.xml "$here/tervix-mime.xml" "Colour file type"
[ -e "$repo/resources/tervix.png" ] || python3 "$here/make_icon.py" "$repo/resources/tervix.png"
add program.files tervix.png "$repo/resources/tervix.png" "TERVIX icon"
add program.files tervix.pal "$repo/resources/tervix.pal" "Depth palette"
add program.files tervix.gpl "$repo/resources/tervix.gpl" "Depth palette"
for page in "$repo"/resources/help/*; do
    add help.files "${page##*/}" "$page" "Help: ${page##*/}"
done
for program in tervix-install "${programs[@]}"; do
    page=$(find "$repo" -path "$repo/build" -prune -o -name "$program.1.scd" -print | head -1)
    [ -n "$page" ] || { echo "make_dist: no man page for $program" >&2; exit 1; }
    scdoc <"$page" >"$stage/$program.1"
    add man.files "$program.1" "$stage/$program.1" "Manual: $program"
done
# The samples: depth pictures, colour files and the stereograms made from them, and the frames
# of the animation sample in a folder of their own.
for sample in "$repo"/samples/*.{bmp,tga,png,jpg,gif,klr}; do
    [ -e "$sample" ] && add sample.files "${sample##*/}" "$sample" "Sample: ${sample##*/}"
done
for frame in "$repo"/samples/ball/*.bmp; do
    add frame.files "${frame##*/}" "$frame" "Sample frame: ${frame##*/}"
done

# The installer and its script lie at the top. The files fill disk 1, 2, ... in copy order
# (the jobs in script order, each job's items in list order) and never go back to an earlier
# disk, so that installing changes disks only forwards. Each disk's files lie flat in its folder
# (the job's destination gives the installed sub-folder): the insert-disk prompt looks for a
# file in the folder the user types, and a disk entry "./diskN" stays with a typed folder whose
# path holds "diskN", so one answer serves every later file of that disk.
strip -o "$dist/tervix-install" "$bin/tervix-install" 2>/dev/null ||
    cp "$bin/tervix-install" "$dist/tervix-install"
sources=()
for entry in "${files[@]}"; do IFS='|' read -r _ _ source _ <<<"$entry"; sources+=("$source"); done
mapfile -t sizes < <(stat -c %s "${sources[@]}")
total=0
index=0
disk=1
used=0
declare -A sections names
for entry in "${files[@]}"; do
    IFS='|' read -r section name source description <<<"$entry"
    size=${sizes[index]}
    index=$((index + 1))
    total=$((total + size))
    if [ "$used" -gt 0 ] && [ $((used + size)) -gt "$disk_bytes" ]; then
        disk=$((disk + 1))
        used=0
    fi
    [ "$disk" -le 9 ] || { echo "make_dist: more than 9 disks of $disk_bytes bytes" >&2; exit 1; }
    [ -z "${names[$disk/$name]:-}" ] ||
        { echo "make_dist: two files named $name on disk $disk" >&2; exit 1; }
    names[$disk/$name]=1
    used=$((used + size))
    mkdir -p "$dist/disk$disk"
    cp -p "$source" "$dist/disk$disk/$name"
    sections[$section]+="$disk:$name,\"$description\""$'\r\n'
done

{
    printf '; TERVIX distribution script\r\n'
    printf '[data]\r\ndefdir=~/tervix\r\n'
    printf '[needed.space]\r\nminspace=%d\r\n' $((total + 1000000))
    printf '[disks]\r\n'
    for ((n = 1; n <= disk; n++)); do printf '%d=./disk%d,"TERVIX Disk %d"\r\n' $n $n $n; done
    printf '[app.copy.sections]\r\n#program.files,0:\r\n#help.files,0:help\r\n#man.files,0:man\r\n'
    printf '#sample.files,0:samples\r\n#frame.files,0:samples/ball\r\n'
    for section in program.files help.files man.files sample.files frame.files; do
        printf '[%s]\r\n%s' "$section" "${sections[$section]}"
    done
    printf '[progman.groups]\r\nTERVIX,1\r\n'
    printf '[TERVIX]\r\n'
    printf 'TERVIX,tervix,tervix.png,0\r\n'
    printf '"TERVIX Help",help/index.html,tervix.png,0\r\n'
    printf '"Converters Guide",help/converters.html,tervix.png,0\r\n'
    printf '"Depth Palette",tervix.gpl,tervix.png,0\r\n'
    printf '"Sample Depth Image",samples/letters.bmp,tervix.png,0\r\n'
} >"$dist/install.inf"

echo "make_dist: $dist ready ($disk disk$([ "$disk" -gt 1 ] && echo s));" \
     "run $dist/tervix-install to install"
