#!/usr/bin/env bash
# Makes stereograms from the bundled sample depth images and colour file.
# Usage: bash samples/make_demo.sh BIN_DIR OUT_DIR   (BIN_DIR holds tervix-batch and the
# converters zdepth, quantix and pixport)
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BIN_DIR OUT_DIR" >&2
  exit 2
fi
bin_dir=$1
out_dir=$2
samples=$(cd "$(dirname "$0")" && pwd)
batch="$bin_dir/tervix-batch"
for program in tervix-batch zdepth quantix pixport; do
  [ -x "$bin_dir/$program" ] || { echo "$0: $bin_dir/$program not found; build first" >&2; exit 1; }
done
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
# An animation: the swinging ball's depth frames made into a looping GIF (samples/ball.gif).
stereogram ball.gif             --pattern-width 50 --fps 10 "$samples/ball/ball_%02d.bmp"

# The converters: a ray tracer's depth image to greyscale and on to a 16-colour depth drawing,
# and a depth drawing to a Targa image, each made into a stereogram.
"$bin_dir/zdepth" "$samples/raytraced.tga" "$out_dir/raytraced_depth.tga" >/dev/null
"$bin_dir/quantix" "$out_dir/raytraced_depth.tga" "$out_dir/raytraced_depth16.bmp" 16 >/dev/null
"$bin_dir/pixport" "$samples/letters.bmp" "$out_dir/letters.tga" >/dev/null
made+=("$out_dir/raytraced_depth.tga" "$out_dir/raytraced_depth16.bmp" "$out_dir/letters.tga")
stereogram raytraced_bw.tga     --guide-dots "$out_dir/raytraced_depth.tga"
stereogram raytraced_random.bmp --style random "$out_dir/raytraced_depth16.bmp"
stereogram letters_custom.tga   --style custom --color-file "$samples/sunset.klr" --pattern-width 80 "$out_dir/letters.tga"

echo "Stereograms made from the samples in $samples:"
for path in "${made[@]}"; do
  echo "  $path"
done
# PNG copies for viewers that read neither format, when a converter is installed.
if command -v convert >/dev/null 2>&1; then
  for path in "${made[@]}"; do
    if convert "$path" -auto-orient "${path%.*}.png" 2>/dev/null; then echo "  ${path%.*}.png"; fi
  done
fi
