#!/usr/bin/env bash
# Usage: install_tree.sh install BUILD_DIR PREFIX | install_tree.sh uninstall BUILD_DIR
# What `make install` and `make uninstall` do. Install copies the build into $DESTDIR PREFIX
# (BUILD_DIR/install_manifest.txt lists the files) and refreshes the desktop's MIME and
# application caches there; it first notes which folders the prefix already had
# (BUILD_DIR/install_folders.txt). Uninstall removes the listed files, the folders the install
# made once they are empty, and the caches when no other program's entries are left in their
# folders, else refreshes them without ours.
set -euo pipefail
action=$1
build=$2
manifest=$build/install_manifest.txt
record=$build/install_folders.txt
mime_caches=(aliases generic-icons globs globs2 icons magic mime.cache subclasses treemagic types
             version XMLnamespaces)

# The caches of a real install; a staged one (DESTDIR) has none, as a package's does not.
refresh_caches() {
    local root=$1
    [ -z "${DESTDIR:-}" ] || return 0
    if [ -d "$root/share/mime/packages" ] && command -v update-mime-database >/dev/null; then
        update-mime-database "$root/share/mime"
    fi
    if [ -d "$root/share/applications" ] && command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$root/share/applications"
    fi
}

# Removes the caches when ours were the only entries, else makes them again without ours.
remove_caches() {
    local root=$1 mime=$1/share/mime apps=$1/share/applications
    if [ -d "$mime" ] && [ -z "$(ls -A "$mime/packages" 2>/dev/null)" ]; then
        for name in "${mime_caches[@]}"; do rm -f "${mime:?}/$name"; done
        # The folders of media types hold only what the database made from the packages.
        find "$mime" -mindepth 2 -maxdepth 2 -type f -name '*.xml' ! -path "$mime/packages/*" \
            -delete
        find "$mime" -mindepth 1 -maxdepth 1 -type d -empty -delete
    elif [ -f "$mime/mime.cache" ] && command -v update-mime-database >/dev/null; then
        update-mime-database "$mime"
    fi
    if [ -d "$apps" ] && [ -z "$(find "$apps" -name '*.desktop' -print -quit)" ]; then
        rm -f "$apps/mimeinfo.cache"
    elif [ -f "$apps/mimeinfo.cache" ] && command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$apps"
    fi
}

case $action in
install)
    root=${DESTDIR:-}$3
    # A second install over the first keeps the first's note of what was there before.
    if [ ! -f "$manifest" ] || [ ! -f "$record" ]; then
        { echo "$root"; [ ! -d "$root" ] || find "$root" -maxdepth 6 -type d; } >"$record"
    fi
    cmake --install "$build" --prefix "$3"
    refresh_caches "$root"
    ;;
uninstall)
    [ -f "$manifest" ] && [ -f "$record" ] || { echo "Nothing installed from this tree."; exit 1; }
    root=$(head -n 1 "$record")
    xargs -d '\n' rm -f <"$manifest"
    remove_caches "$root"
    # The folders of the installed files up to the prefix, deepest first; those the install
    # made go when they are empty.
    declare -A there_before=() folders=()
    while IFS= read -r folder; do there_before[$folder]=1; done < <(tail -n +2 "$record")
    while IFS= read -r file; do
        folder=${file%/*}
        while [ -z "${folders[$folder]:-}" ] && [ "${folder#"$root"}" != "$folder" ]; do
            folders[$folder]=1
            [ "$folder" != "$root" ] || break
            folder=${folder%/*}
        done
    done <"$manifest"
    while IFS= read -r folder; do
        if [ -z "${there_before[$folder]:-}" ] && [ -d "$folder" ]; then
            rmdir --ignore-fail-on-non-empty -- "$folder"
        fi
    done < <(printf '%s\n' "${!folders[@]}" | sort -r)
    rm -f "$manifest" "$record"
    ;;
*)
    echo "usage: $0 install BUILD_DIR PREFIX | $0 uninstall BUILD_DIR" >&2
    exit 2
    ;;
esac
