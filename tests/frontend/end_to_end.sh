#!/bin/bash
# Runs the real tervix on the X display that xvfb-run provides: chooses the source and the
# destination, opens and closes the File menu and generates, all through key presses, takes a
# screenshot of the main window, and ends the program with X. Usage: end_to_end.sh TERVIX
# WORK_DIR (WORK_DIR holds depth.tga). The X server keeps its screen in WORK_DIR/Xvfb_screen0
# (Xvfb -fbdir); the screenshot is a copy of that file with the window's geometry beside it.
set -u
tervix=$1
work=$2
export XDG_RUNTIME_DIR=$work/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

"$tervix" >"$work/tervix.log" 2>&1 &
pid=$!

find_window() { timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# Presses the letter that opens a chooser, types the path into it and presses Enter.
answer() {
    focus "$main"
    xdotool key "$1"
    local dialog
    dialog=$(find_window "$2")
    [ -n "$dialog" ] || return 1
    focus "$dialog"
    xdotool type --delay 10 "$3"
    xdotool key Return
    gone "$2"
}

main=$(find_window TERVIX)
[ -n "$main" ] || { echo "no main window" >"$work/status"; kill "$pid"; exit 1; }
sleep 0.5
answer s "Source File" "$work/depth.tga" || echo "source chooser failed" >>"$work/steps"
answer d "Destination File" "$work/out.tga" || echo "destination chooser failed" >>"$work/steps"
# The keys go on to the main window without help once the chooser is gone; then the File menu
# is opened and closed from the keyboard, and its pop-up must not take the keys away with it.
xdotool key alt+f
sleep 0.3
# Alt goes up after F, as people type: the pop-up taking the focus and handing it back must not
# make that release look like a tap of Alt that closes the menu again.
[ "$(xdotool search --onlyvisible --pid "$pid" | wc -l)" -ge 2 ] ||
    echo "Alt held before F left no menu open" >>"$work/steps"
xdotool key Escape
sleep 0.3
xdotool key Escape g
for _ in $(seq 100); do
    [ -s "$work/out.tga" ] && break
    sleep 0.1
done
[ -s "$work/out.tga" ] || echo "keys after the chooser and the menu went nowhere" >>"$work/steps"
sleep 1
xdotool getwindowgeometry --shell "$main" >"$work/geometry"
cp "$work/Xvfb_screen0" "$work/screen.xwd"
focus "$main"
xdotool key x
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
# A program stuck in a modal loop may never read the quit request that SIGTERM becomes.
kill "$pid" 2>/dev/null && { sleep 2; kill -9 "$pid" 2>/dev/null; }
wait "$pid"
echo "exit $?" >"$work/status"
