#!/usr/bin/env bash
# Usage: bash_completion.sh COMPLETION_FILE TERVIX_BATCH
# Completes command lines of tervix-batch as bash would and checks what is offered.
set -uo pipefail
completion=$1
program=$(realpath "$2")
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck disable=SC1090
source "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir pictures
touch sunset.klr sphere.tga letters.bmp notes.txt

# Prints the words offered for the last word of the command line, sorted, on one line.
offered() {
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tervix_batch "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}

failures=0
expect() {  # EXPECTED, then the words of the command line after the program
    local expected=$1
    shift
    local got
    got=$(offered "$@")
    if [ "$got" != "$expected" ]; then
        echo "tervix-batch $*<TAB>: expected '$expected', got '$got'" >&2
        failures=$((failures + 1))
    fi
}

expect "--style" --sty
expect "--color-file --converging" --co
expect "bw custom dual random" --style ""
expect "blue green red" --channel ""
expect "LtBlue LtCyan LtGreen LtGrey LtMagenta LtRed LtYellow" --random-background Lt
expect "pictures sunset.klr" --color-file ""
expect "letters.bmp pictures sphere.tga" ""
expect "letters.bmp pictures sphere.tga" --guide-dots sphere.tga ""
expect "" --seed ""
exit $((failures > 0))
