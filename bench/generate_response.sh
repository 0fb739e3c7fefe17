#!/bin/bash
# Times Generate in the real tervix on an X display: from the G key on a tall picture to the
# window answering the next key (the Source File chooser that S opens appearing). Run it under
# xvfb-run (or on a desktop): bench/generate_response.sh TERVIX [WIDTH HEIGHT]
# Default picture: 200 x 30000, an 8-bit grey Targa.
set -u
tervix=$(realpath "$1")
width=${2:-200}
height=${3:-30000}
work=$(mktemp -d "${TMPDIR:-/tmp}/tervix-response.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# An 18-byte Type 3 header (grey, 8 bits, rows from the top), then a slope of depths.
python3 - "$work/depth.tga" "$width" "$height" <<'EOF'
import struct, sys
path, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
row = bytes((x * 255) // max(w - 1, 1) for x in range(w))
with open(path, "wb") as f:
    f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 3, 0, 0, 0, 0, 0, w, h, 8, 0x20))
    f.write(row * h)
EOF

# The program lives beside its settings file: run a copy so the build's own is left alone.
cp "$tervix" "$work/tervix"
"$work/tervix" >"$work/tervix.log" 2>&1 &
pid=$!
find_window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
answer() {
    focus "$main"
    xdotool key "$1"
    local dialog
    dialog=$(find_window "$2") || return 1
    focus "$dialog"
    xdotool type --delay 5 "$3"
    xdotool key Return
    sleep 0.5
}
main=$(find_window TERVIX)
[ -n "$main" ] || { echo "no main window"; kill "$pid"; exit 1; }
sleep 0.5
answer s "Source File" "$work/depth.tga"
answer d "Destination File" "$work/out.tga"
focus "$main"

# Polled finely: xdotool's own --sync waits half a second between looks.
start=$(date +%s.%N)
xdotool key g s
chooser=""
for _ in $(seq 3000); do
    chooser=$(xdotool search --onlyvisible --name "^Source File\$" 2>/dev/null | head -1)
    [ -n "$chooser" ] && break
    sleep 0.01
done
end=$(date +%s.%N)
written=$(stat -c %s "$work/out.tga" 2>/dev/null || echo 0)
[ -n "$chooser" ] && xdotool windowfocus "$chooser" key Escape
sleep 0.3
focus "$main"
xdotool key x
wait "$pid" 2>/dev/null
if [ -z "$chooser" ]; then echo "the window did not answer within 30 s"; exit 1; fi
printf 'Generate on %d x %d: %.2f s from G to the window answering (%d bytes written)\n' \
    "$width" "$height" "$(echo "$end - $start" | bc -l)" "$written"
