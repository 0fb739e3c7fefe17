#!/bin/bash
# Installs from DIST with the real tervix-install on the X display that xvfb-run provides, through
# key presses: Install (the default directory, ~/tervix), Continue (copying), the folder of each
# disk the insert-disk prompt asks for (disk 2 lies in DISK2, not beside disk 1; the disks after
# it are asked for too, as they are looked for beside it), Continue (the menu group), OK. HOME
# and the XDG folders lie in WORK. Usage: end_to_end_xvfb.sh DIST WORK DISK2 DISKS
#
# Every key waits for the dialog it is meant for to have the keyboard focus: all the installer's
# windows share one caption, so each dialog is told apart by its window, and a dialog that was
# answered never counts again. Nothing waits for a fixed time; the limits below only keep a
# broken installer from hanging the test.
set -u
dist=$1
work=$2
disk2=$3
disks=$4
export HOME="$work/My Home" XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data
export XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
target=$HOME/tervix

# Waits until the command succeeds, looking ten times a second; false after 60 s.
until_true() {
    local give_up=$((SECONDS + 60))
    until "$@"; do
        ((SECONDS < give_up)) || return 1
        sleep 0.1
    done
}
step() { echo "$1" >>"$work/steps"; }
focused() { xdotool getwindowfocus 2>/dev/null; }
# A dialog window that has not been answered yet has the focus: it is then in $dialog.
new_dialog_focused() {
    local id
    id=$(focused) && [ -n "$id" ] || return 1
    [[ " $answered " != *" $id "* ]] || return 1
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG || return 1
    dialog=$id
}
has_focus() { [ "$(focused)" = "$1" ]; }
hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }
# Waits for the next dialog to take the focus and presses KEYS there.
answer() {
    until_true new_dialog_focused || { step "no $1"; return 1; }
    answered+=" $dialog"
    shift
    xdotool "$@"
}

answered=""
cd /
"$dist/tervix-install" >"$work/install.log" 2>&1 &
pid=$!
answer "destination dialog" key Return                        # Install
answer "progress dialog" key Return                           # Continue: the copy phase
progress=$dialog
for ((disk = 2; disk <= disks; disk++)); do
    folder=$dist/disk$disk
    [ "$disk" -eq 2 ] && folder=$disk2
    # Typing replaces the selected directory.
    answer "prompt for disk $disk" type --delay 10 "$folder" || break
    xdotool key Return                                        # OK
    until_true hidden "$dialog" || step "the prompt for disk $disk stays"
done
# The settings file is written once the copying is over; the focus is back in the progress
# dialog when no prompt is left.
until_true test -s "$target/tervix.ini" || step "no settings file"
until_true has_focus "$progress" || step "the focus did not come back to the progress dialog"
xdotool key Return                                            # Continue: the group phase
answer "completion dialog" key Return                         # OK
compgen -G "$XDG_DATA_HOME/applications/*.desktop" >/dev/null || step "no menu entries"
# A program stuck in a modal loop may take SIGTERM as a quit request it never reads: end it
# for sure, so the test fails instead of hanging.
ended() { ! kill -0 "$pid" 2>/dev/null; }
until_true ended || {
    step "installer still running"
    kill "$pid"
    until_true ended || kill -9 "$pid" 2>/dev/null
}
wait "$pid"
echo "exit $?" >"$work/status"
