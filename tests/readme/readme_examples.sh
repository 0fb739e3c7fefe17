#!/usr/bin/env bash
# Usage: readme_examples.sh README.md BIN_DIR
# Runs the README's example commands as a reader would after `make demo`: every code block that
# follows the line "<!-- example: runs after make demo -->" runs with bash (-e, -u, pipefail),
# in order, in one scratch folder that holds the tree's samples/ and a copy of demo/, with
# BIN_DIR first on the PATH. Other blocks are not run.
set -euo pipefail
readme=$(realpath "$1")
bin_dir=$(realpath "$2")
tree=$(dirname "$readme")
marker='<!-- example: runs after make demo -->'

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$tree/samples" "$scratch/samples"
[ -d "$tree/demo" ] && cp -r "$tree/demo" "$scratch/demo"

# Splits the marked blocks into numbered scripts, each starting with its line in the README.
awk -v marker="$marker" -v out="$scratch/block" '
    $0 == marker { armed = 1; next }
    armed && /^```/ && !inside { inside = 1; n++; file = sprintf("%s%03d", out, n)
                                 printf "# README.md line %d\n", NR + 1 > file; next }
    inside && /^```/ { inside = 0; armed = 0; close(file); next }
    inside { print > file; next }
    armed && NF { armed = 0 }
' "$readme"

blocks=("$scratch"/block*)
[ -e "${blocks[0]}" ] || { echo "no marked examples in $readme" >&2; exit 1; }
failures=0
for block in "${blocks[@]}"; do
    where=$(head -n 1 "$block")
    if ! (cd "$scratch" && PATH="$bin_dir:$PATH" bash -euo pipefail "$block" >"$block.log" 2>&1); then
        echo "FAILED: the example at ${where#\# } ran:" >&2
        sed 's/^/    /' "$block" >&2
        echo "  and said:" >&2
        sed 's/^/    /' "$block.log" >&2
        failures=$((failures + 1))
    fi
done
echo "${#blocks[@]} README examples run, $failures failed"
exit $((failures > 0))
