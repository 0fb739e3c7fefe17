#!/usr/bin/env bash
# Usage: man_page_options.sh PROGRAM PAGE.scd
# Fails unless the man page exists and names every long option that `PROGRAM --help` prints.
set -uo pipefail
program=$1
page=$2
name=${program##*/}
if [ -z "$page" ] || [ ! -f "$page" ]; then
    echo "$name has no man page: write $name.1.scd beside its code" >&2
    exit 1
fi
usage=$("$program" --help 2>&1 </dev/null)
missing=()
for option in $(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$usage" | sort -u); do
    grep -qF -- "*$option*" "$page" || missing+=("$option")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "$page does not name (as *--option*): ${missing[*]}" >&2
    exit 1
fi
