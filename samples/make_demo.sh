#!/usr/bin/env bash
# Makes stereograms from the bundled sample depth images and colour file.
# Usage: bash samples/make_demo.sh BIN_DIR OUT_DIR   (BIN_DIR holds tervix-batch)
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BIN_DIR OUT_DIR" >&2
  exit 2
fi
bin_dir=$1
out_dir=$2
samples=$(cd "$(dirname "$0")" && pwd)
batch="$bin_dir/tervix-batch"
[ -x "$batch" ] || { echo "$0: $batch not found; build first" >&2; exit 1; }
mkdir -p "$out_dir"

made=()
stereogram() {  # OUTPUT_NAME, then tervix-batch options and the source
  local name=$1
  shift
  "$batch" --quiet "$@" "$out_dir/$name"
  made+=("$out_dir/$name")
}

stereogram sphere_bw.tga        --guide-dots "$samples/sphere.tga"
stereogram letters_bw.bmp       --pattern-width 80 --guide-dots "$samples/letters.bmp"
stereogram letters_random.bmp   --style random --pattern-width 80 --random-background Blue "$samples/letters.bmp"
stereogram sphere_random.tga    --style random "$samples/sphere.tga"
stereogram sphere_custom.tga    --style custom --color-file "$samples/sunset.klr" --density 60 "$samples/sphere.tga"
stereogram letters_custom.bmp   --style custom --color-file "$samples/sunset.klr" --pattern-width 80 "$samples/letters.bmp"
stereogram sphere_dual.tga      --style dual --background "$samples/marble.tga" "$samples/sphere.tga"
stereogram letters_dual.bmp     --style dual --background "$samples/marble.bmp" "$samples/letters.bmp"

echo "Stereograms made from the samples in $samples:"
for path in "${made[@]}"; do
  echo "  $path"
done
# PNG copies for viewers that read neither format, when a converter is installed.
if command -v convert >/dev/null 2>&1; then
  for path in "${made[@]}"; do
    convert "$path" -auto-orient "${path%.*}.png" 2>/dev/null && echo "  ${path%.*}.png"
  done
fi
