#!/usr/bin/env bash
# Makes the README's three text pictures again: the depth map of "HI", its Black & White
# stereogram and the depth revealed from it, as the README's example commands make them.
# Usage: bash samples/make_text_pictures.sh BIN_DIR   (BIN_DIR holds tervix-depth, tervix-batch
# and tervix-reveal)
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 BIN_DIR" >&2
  exit 2
fi
bin_dir=$1
samples=$(cd "$(dirname "$0")" && pwd)
"$bin_dir/tervix-depth" --text 'HI' --bevel 8 --size 400x240 "$samples/text_depth.png" >/dev/null
"$bin_dir/tervix-batch" --quiet "$samples/text_depth.png" "$samples/text_stereogram.png"
"$bin_dir/tervix-reveal" "$samples/text_stereogram.png" "$samples/text_revealed.png" >/dev/null
