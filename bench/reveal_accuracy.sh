#!/bin/sh
# How well tervix-reveal gives back the depth of stereograms of 3-D models: for each model and
# each kind of stereogram (plain, --oversample 4, --hidden-surfaces, netpbm's pamstereogram with
# its defaults and with a texture; then the Random Color style, --converging, a JPEG copy and a
# copy scaled by 1.37 by netpbm), the correlation of the revealed depth with the model's depth
# inside the shapes, and the share of black pixels there. Needs netpbm and python3.
#
# Usage: bench/reveal_accuracy.sh BUILD_BIN_FOLDER WORK_FOLDER [PHOTOGRAPH...]
set -eu
bin=$1
work=$2
mkdir -p "$work"
shift 2
photos=$work/photographs.txt
printf '%s\n' "$@" > "$photos"
here=$(dirname "$0")
python3 "$here/make_reveal_models.py" "$work/models"
pgmnoise -randomseed=5 60 120 2>/dev/null | pamscale 2 > "$work/texture.pgm"
printf '%-8s %-12s %8s %8s\n' model kind corr black
for model in sphere torus cone waves slab steps; do
    depth=$work/$model-depth.png
    "$bin/tervix-depth" --model "$work/models/$model.obj" "$depth"
    pngtopam "$depth" > "$work/$model-depth.pgm"
    for kind in plain oversample4 hidden pam pam-texture random converging jpeg scaled; do
        st=$work/$model-$kind.png
        truth=$work/$model-depth.pgm
        case $kind in
        random) "$bin/tervix-batch" --quiet --style random "$depth" "$st" ;;
        converging) "$bin/tervix-batch" --quiet --converging "$depth" "$st" ;;
        jpeg)
            st=$work/$model-$kind.jpg
            pngtopam "$work/$model-plain.png" | pnmtojpeg -quality=75 > "$st" ;;
        scaled)
            pngtopam "$work/$model-plain.png" | pamscale 1.37 | pnmtopng > "$st"
            truth=$work/$model-depth-scaled.pgm
            pamscale 1.37 "$work/$model-depth.pgm" > "$truth" ;;
        plain) "$bin/tervix-batch" --quiet "$depth" "$st" ;;
        oversample4) "$bin/tervix-batch" --quiet --oversample 4 "$depth" "$st" ;;
        hidden) "$bin/tervix-batch" --quiet --hidden-surfaces "$depth" "$st" ;;
        pam) pamstereogram -eyesep=2.5 "$work/$model-depth.pgm" | pnmtopng > "$st" ;;
        pam-texture) pamstereogram -eyesep=2.5 -patfile="$work/texture.pgm" \
            "$work/$model-depth.pgm" | pnmtopng > "$st" ;;
        esac
        if "$bin/tervix-reveal" "$st" "$work/$model-$kind-revealed.png" 2> "$work/err"; then
            pngtopam "$work/$model-$kind-revealed.png" > "$work/revealed.pgm"
            set -- $(python3 "$here/depth_correlation.py" "$truth" "$work/revealed.pgm")
            printf '%-8s %-12s %8s %8s\n' "$model" "$kind" "$1" "$2"
        else
            printf '%-8s %-12s %8s %s\n' "$model" "$kind" refused "$(cat "$work/err")"
        fi
    done
done

# Pictures that hold no stereogram must be refused; the others revealed.
echo
printf '%-40s %s\n' picture result
reveal_status() {
    if "$bin/tervix-reveal" "$1" "$work/status.png" 2> "$work/err"; then echo revealed
    else echo "refused: $(cat "$work/err")"; fi
}
pgmnoise -randomseed=9 640 480 | pnmtopng > "$work/noise.png"
pgmmake 0.5 640 480 | pnmtopng > "$work/flat.png"
pgmramp -lr 640 480 | pnmtopng > "$work/ramp.png"
while read -r photo; do
    [ -f "$photo" ] && printf '%-40s %s\n' "$(basename "$photo")" "$(reveal_status "$photo")"
done < "$photos"
for picture in noise flat ramp; do
    printf '%-40s %s\n' "$picture" "$(reveal_status "$work/$picture.png")"
done
# A 16-bit gradient made into its own stereogram, and a shape on a transparent border.
pgmramp -lr 800 600 | pamdepth 65535 | pnmtopng > "$work/gradient16.png"
"$bin/tervix-batch" --quiet "$work/gradient16.png" "$work/gradient16-rds.png"
printf '%-40s %s\n' "16-bit gradient's stereogram" "$(reveal_status "$work/gradient16-rds.png")"
"$bin/tervix-reveal" "$work/gradient16-rds.png" "$work/gradient16-revealed.png" 2> /dev/null &&
    pngtopam "$work/gradient16-revealed.png" > "$work/revealed.pgm" &&
    pngtopam "$work/gradient16.png" > "$work/truth.pgm" &&
    printf '%-40s %s\n' "  correlation, black share" \
        "$(python3 "$here/depth_correlation.py" "$work/truth.pgm" "$work/revealed.pgm")"
pngtopam "$work/sphere-depth.png" > "$work/sphere.pgm"
pamthreshold -simple -threshold=0.01 "$work/sphere.pgm" | pamtopnm | pbmtopgm 1 1 |
    pamdepth 65535 > "$work/mask.pgm"
pamstack -tupletype=GRAYSCALE_ALPHA "$work/sphere.pgm" "$work/mask.pgm" 2> /dev/null |
    pamtopng > "$work/transparent.png"
"$bin/tervix-batch" --quiet "$work/transparent.png" "$work/transparent-rds.png"
printf '%-40s %s\n' "shape on a transparent border" "$(reveal_status "$work/transparent-rds.png")"

# The round trip: a revealed map made into a stereogram again and revealed once more.
echo
for model in sphere slab; do
    "$bin/tervix-batch" --quiet "$work/$model-plain-revealed.png" "$work/$model-again.png"
    "$bin/tervix-reveal" "$work/$model-again.png" "$work/$model-again-revealed.png"
    pngtopam "$work/$model-plain-revealed.png" > "$work/first.pgm"
    pngtopam "$work/$model-again-revealed.png" > "$work/second.pgm"
    set -- $(python3 "$here/depth_correlation.py" "$work/$model-depth.pgm" "$work/second.pgm")
    r2=$1
    set -- $(python3 "$here/depth_correlation.py" "$work/first.pgm" "$work/second.pgm")
    printf 'round trip %-8s model vs second reveal %s, first vs second reveal %s\n' "$model" "$r2" "$1"
done
