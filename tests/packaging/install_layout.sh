#!/usr/bin/env bash
# Usage: install_layout.sh BUILD_DIR
# Installs the build into a scratch prefix as `make install` does and checks that the programs
# run from there with their run-time files under share/tervix and the settings file in the
# user's configuration; then that `make uninstall` leaves nothing of it, and leaves what others
# installed in a shared prefix.
set -euo pipefail
build=$1
tree=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
rm -f "$build/install_manifest.txt" "$build/install_folders.txt"
bash "$tree/packaging/install_tree.sh" install "$build" "$prefix" >/dev/null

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

# Uninstalled, the prefix of its own is gone: files, caches and folders.
bash "$tree/packaging/install_tree.sh" uninstall "$build"
[ ! -e "$prefix" ] || { echo "left after uninstall:" >&2; find "$prefix" -mindepth 1 >&2; failures=$((failures + 1)); }

# In a prefix that other programs share, their files and folders stay and the caches are made
# again without TERVIX's entries.
mkdir -p "$prefix/bin" "$prefix/share/applications" "$prefix/share/mime/packages"
touch "$prefix/bin/other"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%f\nMimeType=text/x-other;\n' \
    >"$prefix/share/applications/other.desktop"
cat >"$prefix/share/mime/packages/other.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-other"><comment>Other</comment><glob pattern="*.other"/></mime-type>
</mime-info>
XML
before=$(cd "$prefix" && find . | sort)
bash "$tree/packaging/install_tree.sh" install "$build" "$prefix" >/dev/null
grep -q tervix "$prefix/share/mime/globs2" || { echo "MIME cache without the colour files" >&2; failures=$((failures + 1)); }
bash "$tree/packaging/install_tree.sh" uninstall "$build"
for file in bin/other share/applications/other.desktop share/mime/packages/other.xml \
            share/mime/mime.cache share/applications/mimeinfo.cache; do
    [ -e "$prefix/$file" ] || { echo "uninstall removed $file" >&2; failures=$((failures + 1)); }
done
! grep -rqi tervix "$prefix/share/mime" "$prefix/share/applications" ||
    { echo "caches still name TERVIX" >&2; failures=$((failures + 1)); }
left=$(comm -13 <(echo "$before") <(cd "$prefix" && find . | sort) | grep -v '^\./share/mime/\|mimeinfo.cache' || true)
[ -z "$left" ] || { echo "left after uninstall: $left" >&2; failures=$((failures + 1)); }
exit $((failures > 0))
