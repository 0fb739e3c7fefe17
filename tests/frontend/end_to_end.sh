#!/bin/bash
# Runs the real tervix on the X display that xvfb-run provides: chooses the source and the
# destination, opens and closes the menus and generates, all through key presses, lets the test
# take its screenshot of the main window, and ends the program with X. Usage: end_to_end.sh
# TERVIX WORK_DIR (WORK_DIR holds depth.tga). The X server keeps its screen in
# WORK_DIR/Xvfb_screen0 (Xvfb -fbdir); once the stereogram is written the window's geometry goes
# to WORK_DIR/geometry and "screen ready" appears, and the script goes on when the test has made
# "screen taken".
#
# Every key waits for the window it is meant for to have the keyboard focus, and each step for
# what it should bring about; nothing waits for a fixed time. The limits only keep a broken
# program from hanging the test.
set -u
tervix=$1
work=$2
export XDG_RUNTIME_DIR=$work/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

"$tervix" >"$work/tervix.log" 2>&1 &
pid=$!

# Waits until the command succeeds, looking ten times a second; false after 60 s.
until_true() {
    local give_up=$((SECONDS + 60))
    until "$@"; do
        ((SECONDS < give_up)) || return 1
        sleep 0.1
    done
}
step() { echo "$1" >>"$work/steps"; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# The shown window with the caption has the focus: it is then in $window.
window_focused() {
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$window" ] && has_focus "$window"
}
hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# The program's shown windows besides the main one: the open menu's pop-up.
popup() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main"; }
popup_other_than() { [ -n "$(popup)" ] && [ "$(popup)" != "$1" ]; }
no_popup() { [ -z "$(popup)" ]; }
# Presses the letter that opens a chooser, types the path into it once it has the focus and
# presses Enter; true when the chooser is gone and the main window has the focus again.
answer() {
    xdotool key "$1"
    until_true window_focused "$2" || return 1
    local chooser=$window
    xdotool type --delay 10 "$3"
    xdotool key Return
    until_true hidden "$chooser" && until_true has_focus "$main"
}

until_true window_focused TERVIX || {
    echo "no main window" >"$work/status"
    kill "$pid"
    exit 1
}
main=$window
answer s "Source File" "$work/depth.tga" || step "source chooser failed"
answer d "Destination File" "$work/out.tga" || step "destination chooser failed"
# The File menu opened from the keyboard. Alt goes up after F, as people type: the pop-up taking
# the focus and handing it back must not make that release look like a tap of Alt that closes
# the menu again. The menu shows it is still open when Right, pressed after that release, moves
# it on to the next pop-up.
xdotool key alt+f
until_true popup_other_than "" || step "Alt and F opened no menu"
until_true has_focus "$main" || step "the menu kept the focus"
file_menu=$(popup)
xdotool key Right
until_true popup_other_than "$file_menu" || step "Alt held before F left no menu open"
# Escape closes the pop-up, the next one leaves the menu bar, and G goes to the main window.
xdotool key Escape
until_true no_popup || step "Escape left the pop-up open"
xdotool key Escape g
until_true test -s "$work/out.tga" || step "keys after the chooser and the menu went nowhere"
xdotool getwindowgeometry --shell "$main" >"$work/geometry"
touch "$work/screen ready"
until_true test -e "$work/screen taken" || step "no screenshot was taken"
xdotool key x
ended() { ! kill -0 "$pid" 2>/dev/null; }
# A program stuck in a modal loop may never read the quit request that SIGTERM becomes.
until_true ended || {
    step "tervix still running"
    kill "$pid"
    until_true ended || kill -9 "$pid" 2>/dev/null
}
wait "$pid"
echo "exit $?" >"$work/status"
