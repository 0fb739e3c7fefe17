#!/bin/bash
# Installs from DIST with the real tervix-install on the X display that xvfb-run provides, through
# key presses: Install (the default directory, ~/tervix), Continue (copying), the folder of each
# disk the insert-disk prompt asks for (disk 2 lies in DISK2, not beside disk 1; the disks after
# it are asked for too, as they are looked for beside it), Continue (the menu group), OK. HOME
# and the XDG folders lie in WORK. Usage: end_to_end_xvfb.sh DIST WORK DISK2 DISKS
set -u
dist=$1
work=$2
disk2=$3
disks=$4
export HOME="$work/My Home" XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data
export XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
target=$HOME/tervix

# Waits (up to 20 s) until the command succeeds.
until_true() {
    for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
    return 1
}
no_prompt() { ! windows 3; }
windows() { [ "$(xdotool search --onlyvisible --name '^TERVIX INSTALLATION$' 2>/dev/null | wc -l)" -ge "$1" ]; }
step() { echo "$1" >>"$work/steps"; }

cd /
"$dist/tervix-install" >"$work/install.log" 2>&1 &
pid=$!
until_true windows 2 || step "no destination dialog"
sleep 0.5
xdotool key Return                                   # Install
until_true windows 2 || step "no progress dialog"
sleep 0.5
xdotool key Return                                   # Continue: the copy phase
for ((disk = 2; disk <= disks; disk++)); do
    until_true windows 3 || { step "no prompt for disk $disk"; break; }
    sleep 0.5
    folder=$dist/disk$disk
    [ "$disk" -eq 2 ] && folder=$disk2
    xdotool type --delay 10 "$folder"                # replaces the selected directory
    xdotool key Return                               # OK
    until_true no_prompt || step "the prompt for disk $disk stays"
done
until_true test -s "$target/tervix.ini" || step "no settings file"
sleep 0.5
xdotool key Return                                   # Continue: the group phase
until_true compgen -G "$XDG_DATA_HOME/applications/*.desktop" >/dev/null || step "no menu entries"
sleep 0.5
xdotool key Return                                   # OK in the completion dialog
# A program stuck in a modal loop may take SIGTERM as a quit request it never reads: end it
# for sure, so the test fails instead of hanging.
until_true bash -c "! kill -0 $pid 2>/dev/null" || {
    step "installer still running"; kill "$pid"; sleep 2; kill -9 "$pid" 2>/dev/null; }
wait "$pid"
echo "exit $?" >"$work/status"
