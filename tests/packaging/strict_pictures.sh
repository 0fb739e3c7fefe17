#!/usr/bin/env bash
# Usage: strict_pictures.sh SOURCE_DIR BIN_DIR
# Decodes every picture of the source tree, and pictures of each kind the programs write, to
# the end with readers that stop at the first fault: every PNG chunk's CRC, its zlib stream and
# the amount of image data (pngcheck, pngfix), every JPEG scan (djpeg), every GIF frame
# (giftext -r), and the header and pixel sizes of BMP and Targa files.
set -euo pipefail
source_dir=$1
bin_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for tool in pngcheck pngfix djpeg giftext od; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

# Unsigned little-endian number of SIZE bytes at OFFSET.
le() { od -An -t "u$3" -j "$2" -N "$3" "$1" | tr -d ' '; }
size_of() { stat -c %s "$1"; }

check_bmp() {
    local file=$1
    [ "$(head -c 2 "$file")" = BM ] || { echo "no BM signature"; return 1; }
    local offset width height bits compression
    offset=$(le "$file" 10 4)
    width=$(od -An -t d4 -j 18 -N 4 "$file" | tr -d ' ')
    height=$(od -An -t d4 -j 22 -N 4 "$file" | tr -d ' ')
    bits=$(le "$file" 28 2)
    compression=$(le "$file" 30 4)
    [ "$compression" = 0 ] || { echo "compressed ($compression)"; return 1; }
    [ "$width" -gt 0 ] && [ "$height" -ne 0 ] || { echo "size ${width}x$height"; return 1; }
    local row=$(((width * bits + 31) / 32 * 4))
    local need=$((offset + row * ${height#-}))
    [ "$(size_of "$file")" -ge "$need" ] || { echo "$need bytes needed, $(size_of "$file") there"; return 1; }
}

check_targa() {
    local file=$1
    local id map_type type map_length map_bits width height bits
    id=$(le "$file" 0 1)
    map_type=$(le "$file" 1 1)
    type=$(le "$file" 2 1)
    map_length=$(le "$file" 5 2)
    map_bits=$(le "$file" 7 1)
    width=$(le "$file" 12 2)
    height=$(le "$file" 14 2)
    bits=$(le "$file" 16 1)
    case $type in 1 | 2 | 3) ;; *) echo "Type $type"; return 1 ;; esac
    [ "$width" -gt 0 ] && [ "$height" -gt 0 ] || { echo "size ${width}x$height"; return 1; }
    local need=$((18 + id + map_type * map_length * ((map_bits + 7) / 8) + width * height * ((bits + 7) / 8)))
    [ "$(size_of "$file")" -ge "$need" ] || { echo "$need bytes needed, $(size_of "$file") there"; return 1; }
}

failures=0
checked=0
check() {
    local file=$1 problem=""
    case ${file,,} in
        *.png) problem=$(pngcheck -q "$file" 2>&1 && pngfix "$file" 2>&1) ;;
        *.jpg | *.jpeg) problem=$(djpeg "$file" 2>&1 >/dev/null) ;;
        *.gif) problem=$(giftext -r "$file" 2>&1 >/dev/null) ;;
        *.bmp) problem=$(check_bmp "$file") ;;
        *.tga) problem=$(check_targa "$file") ;;
        *) return 0 ;;
    esac || { echo "broken picture: $file: $problem" >&2; failures=$((failures + 1)); }
    checked=$((checked + 1))
}

# The tree's pictures (the fuzz seeds are damaged on purpose and made at build time; the web
# page's packages are not ours).
while IFS= read -r -d '' file; do
    check "$file"
done < <(find "$source_dir/samples" "$source_dir/resources" "$source_dir/tests" "$source_dir/web" \
    \( -path "$source_dir/tests/fuzz" -o -name node_modules \) -prune -o -type f -print0 2>/dev/null)
[ "$checked" -ge 30 ] || { echo "only $checked pictures found under $source_dir" >&2; exit 1; }

# Pictures of every kind the programs write.
samples=$source_dir/samples
batch=$bin_dir/tervix-batch
"$batch" --quiet "$samples/sphere.tga" "$scratch/bw.png"
"$batch" --quiet --style random "$samples/letters.bmp" "$scratch/random.png"
"$batch" --quiet --style dual --background "$samples/marble.tga" "$samples/sphere.tga" "$scratch/dual.png"
"$batch" --quiet --oversample 2 "$samples/pyramid.jpg" "$scratch/oversampled.png"
"$batch" --quiet --style dual --background "$samples/marble.tga" "$samples/sphere.tga" "$scratch/dual.tga"
"$batch" --quiet --style random "$samples/letters.bmp" "$scratch/random.bmp"
"$batch" --quiet --pattern-width 50 "$samples/ball/ball_%02d.bmp" "$scratch/ball.gif"
"$batch" --quiet --style dual --background "$samples/marble.tga" "$samples/ball/ball_%02d.bmp" \
    "$scratch/dual.gif"
"$bin_dir/tervix-depth" --text HI --size 200x100 "$scratch/depth.png" >/dev/null
"$bin_dir/tervix-depth" --text HI --size 200x100 --format tga "$scratch/depth.tga" >/dev/null
"$bin_dir/tervix-reveal" "$scratch/bw.png" "$scratch/revealed.png" >/dev/null
made=0
for file in "$scratch"/*; do
    check "$file"
    made=$((made + 1))
done
[ "$made" -eq 11 ] || { echo "the programs made $made pictures, not 11" >&2; failures=$((failures + 1)); }
echo "$checked pictures checked"
exit $((failures > 0))
