#!/bin/bash
# Sends SIGTERM to the real tervix-install on the X display that xvfb-run provides: once while
# its destination dialog waits, and once while the insert-disk prompt for disk 2 waits (disk 2
# is not beside disk 1), after disk 1's files were copied. Each time the installer must end by
# itself. Usage: terminate_xvfb.sh DIST WORK; WORK/status gets "exit N" for each run, and what
# went wrong goes to WORK/steps.
set -u
dist=$1
work=$2
export HOME="$work/home" XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data
export XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
: >"$work/status"

until_true() {
    local give_up=$((SECONDS + 60))
    until "$@"; do
        ((SECONDS < give_up)) || return 1
        sleep 0.1
    done
}
step() { echo "$1" >>"$work/steps"; }
focused() { xdotool getwindowfocus 2>/dev/null; }
new_dialog_focused() {
    local id
    id=$(focused) && [ -n "$id" ] || return 1
    [[ " $answered " != *" $id "* ]] || return 1
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG || return 1
    dialog=$id
}
answer() {
    until_true new_dialog_focused || { step "no $1"; return 1; }
    answered+=" $dialog"
    shift
    [ $# -eq 0 ] || xdotool "$@"
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
# Terminates the installer and waits (at most ten seconds) for it to end by itself.
terminate() {
    kill -TERM "$pid"
    local give_up=$((SECONDS + 10))
    until ended; do
        if ((SECONDS >= give_up)); then
            step "$1: SIGTERM did not end the installer"
            kill -9 "$pid"
            break
        fi
        sleep 0.1
    done
    wait "$pid"
    echo "exit $?" >>"$work/status"
}

cd /
answered=""
"$dist/tervix-install" >"$work/install1.log" 2>&1 &
pid=$!
answer "destination dialog" && terminate "destination dialog"

answered=""
mv "$dist/disk2" "$work/elsewhere"
"$dist/tervix-install" >"$work/install2.log" 2>&1 &
pid=$!
answer "destination dialog" key Return                        # Install into ~/tervix
answer "progress dialog" key Return                           # Continue: the copy phase
answer "prompt for disk 2" && terminate "insert-disk prompt"
mv "$work/elsewhere" "$dist/disk2"
