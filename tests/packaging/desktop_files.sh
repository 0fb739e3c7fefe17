#!/usr/bin/env bash
# Usage: desktop_files.sh PACKAGING_DIR
# The desktop entry, the AppStream data and the MIME type of colour files are valid, and the
# entry opens the type that the MIME file defines.
set -euo pipefail
dir=$1
desktop-file-validate "$dir/tervix.desktop"
if command -v appstreamcli >/dev/null; then
    # The component is named after the program: there is no domain of ours to name it by.
    appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
        "$dir/tervix.metainfo.xml"
fi
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$dir/tervix-mime.xml")
grep -q '<glob pattern="\*\.klr"/>' "$dir/tervix-mime.xml"
grep -qx "MimeType=$type;" "$dir/tervix.desktop"
grep -q "<mediatype>$type</mediatype>" "$dir/tervix.metainfo.xml"
