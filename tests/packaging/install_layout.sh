#!/usr/bin/env bash
# Usage: install_layout.sh BUILD_DIR
# Installs the build into a scratch prefix and checks that the programs run from there with
# their run-time files under share/tervix and the settings file in the user's configuration.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
need() {
    for path in "$@"; do
        [ -e "$prefix/$path" ] || { echo "not installed: $path" >&2; failures=$((failures + 1)); }
    done
}
need share/tervix/help/index.html share/tervix/tervix.gpl share/tervix/tervix.pal \
     share/tervix/samples/sphere.tga share/tervix/samples/sunset.klr \
     share/applications/tervix.desktop share/mime/packages/tervix.xml \
     share/metainfo/tervix.metainfo.xml share/bash-completion/completions/tervix-batch \
     share/icons/hicolor/16x16/apps/tervix.png share/icons/hicolor/256x256/apps/tervix.png
for program in "$prefix"/bin/*; do
    need "share/man/man1/${program##*/}.1.gz"
done

# The installed programs work from the prefix with the installed samples.
"$prefix/bin/tervix-batch" --quiet --style custom --color-file \
    "$prefix/share/tervix/samples/sunset.klr" "$prefix/share/tervix/samples/sphere.tga" \
    "$scratch/sphere.tga"
[ -s "$scratch/sphere.tga" ] || { echo "tervix-batch wrote nothing" >&2; failures=$((failures + 1)); }

# An installed tervix keeps its settings per user, even in a prefix that the user may write.
XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch \
    "$prefix/bin/tervix" --backend headless --screenshot "$scratch/window.png" \
    "$prefix/share/tervix/samples/sunset.klr"
[ -s "$scratch/window.png" ] || { echo "tervix drew no window" >&2; failures=$((failures + 1)); }
[ -d "$scratch/config/tervix" ] || { echo "no per-user settings folder" >&2; failures=$((failures + 1)); }
[ ! -e "$prefix/bin/tervix.ini" ] || { echo "tervix.ini beside the programs" >&2; failures=$((failures + 1)); }
exit $((failures > 0))
