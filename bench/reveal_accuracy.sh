#!/bin/sh
# How well tervix-reveal gives back the depth of stereograms of 3-D models: for each model and
# each kind of stereogram (plain, --oversample 4, --hidden-surfaces, netpbm's pamstereogram with
# its defaults and with a texture), the correlation of the revealed depth with the model's depth
# inside the shapes, and the share of black pixels there. Needs netpbm and python3.
#
# Usage: bench/reveal_accuracy.sh BUILD_BIN_FOLDER [WORK_FOLDER]
set -eu
bin=$1
work=${2:-$(mktemp -d)}
here=$(dirname "$0")
mkdir -p "$work"
python3 "$here/make_reveal_models.py" "$work/models"
pgmnoise -randomseed=5 60 120 2>/dev/null | pamscale 2 > "$work/texture.pgm"
printf '%-8s %-12s %8s %8s\n' model kind corr black
for model in sphere torus cone waves slab steps; do
    depth=$work/$model-depth.png
    "$bin/tervix-depth" --model "$work/models/$model.obj" "$depth"
    pngtopam "$depth" > "$work/$model-depth.pgm"
    for kind in plain oversample4 hidden pam pam-texture; do
        st=$work/$model-$kind.png
        case $kind in
        plain) "$bin/tervix-batch" --quiet "$depth" "$st" ;;
        oversample4) "$bin/tervix-batch" --quiet --oversample 4 "$depth" "$st" ;;
        hidden) "$bin/tervix-batch" --quiet --hidden-surfaces "$depth" "$st" ;;
        pam) pamstereogram -eyesep=2.5 "$work/$model-depth.pgm" | pnmtopng > "$st" ;;
        pam-texture) pamstereogram -eyesep=2.5 -patfile="$work/texture.pgm" \
            "$work/$model-depth.pgm" | pnmtopng > "$st" ;;
        esac
        if "$bin/tervix-reveal" "$st" "$work/$model-$kind-revealed.png" 2> "$work/err"; then
            pngtopam "$work/$model-$kind-revealed.png" > "$work/revealed.pgm"
            set -- $(python3 "$here/depth_correlation.py" "$work/$model-depth.pgm" "$work/revealed.pgm")
            printf '%-8s %-12s %8s %8s\n' "$model" "$kind" "$1" "$2"
        else
            printf '%-8s %-12s %8s %s\n' "$model" "$kind" refused "$(cat "$work/err")"
        fi
    done
done
