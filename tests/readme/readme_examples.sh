#!/usr/bin/env bash
# Usage: readme_examples.sh README.md BIN_DIR
# Runs the README's example commands as a reader would after `make demo`. Every code block is
# either `sh` (commands) or `text`. Each `sh` block runs with bash (-e, -u, pipefail), in order,
# in one scratch folder that holds the tree's samples/ and a copy of demo/, with BIN_DIR first on
# the PATH and a scratch home, unless the line just above it is a
# "<!-- example not run by the README check: REASON -->" line. A fence without a kind fails, so
# no new example is left out by accident.
set -euo pipefail
readme=$(realpath "$1")
bin_dir=$(realpath "$2")
tree=$(dirname "$readme")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$tree/samples" "$scratch/samples"
[ -d "$tree/demo" ] && cp -r "$tree/demo" "$scratch/demo"
mkdir -p "$scratch/home"

# Splits the sh blocks into numbered scripts, each starting with its line in the README; a
# block with a fence of no kind is written to "unlabelled".
awk -v out="$scratch/block" -v unlabelled="$scratch/unlabelled" '
    /^```/ && !inside {
        inside = 1; run = 0
        if ($0 == "```") { print "line " NR > unlabelled; next }
        if ($0 == "```sh" && previous !~ /^<!-- example not run by the README check: .+ -->$/) {
            run = 1; n++; file = sprintf("%s%03d", out, n)
            printf "# README.md line %d\n", NR + 1 > file
        }
        next
    }
    /^```/ && inside { inside = 0; if (run) close(file); next }
    inside && run { print > file; next }
    { previous = $0 }
' "$readme"

if [ -e "$scratch/unlabelled" ]; then
    echo "README blocks without a kind (sh or text) at: $(tr '\n' ' ' < "$scratch/unlabelled")" >&2
    exit 1
fi
blocks=("$scratch"/block*)
[ -e "${blocks[0]}" ] || { echo "no sh examples in $readme" >&2; exit 1; }
failures=0
for block in "${blocks[@]}"; do
    where=$(head -n 1 "$block")
    if ! (cd "$scratch" && HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
              XDG_DATA_HOME="$scratch/home/.local/share" PATH="$bin_dir:$PATH" \
              bash -euo pipefail "$block" >"$block.log" 2>&1); then
        echo "FAILED: the example at ${where#\# } ran:" >&2
        sed 's/^/    /' "$block" >&2
        echo "  and said:" >&2
        sed 's/^/    /' "$block.log" >&2
        failures=$((failures + 1))
    fi
done
echo "${#blocks[@]} README examples run, $failures failed"
exit $((failures > 0))
