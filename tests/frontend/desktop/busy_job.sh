#!/bin/bash
# Runs the real tervix under a window manager on the X display that xvfb-run provides, starts a
# long job and, while it runs, pings the main window as the window manager does, then presses
# Escape. Usage: busy_job.sh TERVIX WM_PING WORK_DIR (WORK_DIR holds depth.tga). Writes the
# milliseconds the ping took to WORK_DIR/ping, and what went wrong, one line each, to
# WORK_DIR/steps; WORK_DIR/status gets "exit N" when the program ended.
set -u
tervix=$1
wm_ping=$2
work=$3
export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
: >"$work/steps"

until_true() {
    local give_up=$((SECONDS + 60))
    until "$@"; do
        ((SECONDS < give_up)) || return 1
        sleep 0.05
    done
}
step() { echo "$1" >>"$work/steps"; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
window_focused() {
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$window" ] && has_focus "$window"
}
hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
answer() {
    xdotool key "$1"
    until_true window_focused "$2" || return 1
    local chooser=$window
    xdotool type --delay 10 "$3"
    xdotool key Return
    until_true hidden "$chooser" && until_true has_focus "$main"
}
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
job_running() { compgen -G "$work/.out.tga.*.tmp" >/dev/null; }
job_ended() { ! job_running; }

openbox >"$work/openbox.log" 2>&1 &
wm=$!
until_true wm_running || step "the window manager did not start"

# One processor: the job takes long enough to be pinged in its middle.
taskset -c 0 "$tervix" >"$work/tervix.log" 2>&1 &
pid=$!
until_true window_focused TERVIX || {
    step "no main window"
    kill "$pid" "$wm"
    exit 1
}
main=$window
answer s "Source File" "$work/depth.tga" || step "source chooser failed"
answer d "Destination File" "$work/out.tga" || step "destination chooser failed"
printf 'old picture' >"$work/out.tga"

xdotool key g
until_true job_running || step "no job started"
"$wm_ping" "$main" 2000 >"$work/ping" || step "the ping was not answered"
job_running || step "the job ended before the ping was answered"
xdotool key Escape
until_true job_ended || step "Escape did not end the job"
[ "$(cat "$work/out.tga")" = "old picture" ] || step "the destination changed"

# The program takes input again after the job: X ends it.
until_true has_focus "$main" || step "the main window lost the focus"
xdotool key x
ended() { ! kill -0 "$pid" 2>/dev/null; }
until_true ended || {
    step "the program did not end"
    kill "$pid"
}
wait "$pid"
echo "exit $?" >"$work/status"
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit 0
