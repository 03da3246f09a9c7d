#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a screen reader hears of the real program: under a private X server and a session bus of its
# own, with accessibility switched on as a screen reader does, lector.py walks the program's AT-SPI
# tree, tabs through the main window and starts a sweep (see there for what it checks). Skips
# (status 77) where the accessibility bus cannot start or pyatspi is missing.
# Usage: lector.sh path/to/tolvena
set -euo pipefail

exe=$(readlink -f "${1:?usage: lector.sh path/to/tolvena}")
[ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 1; }
# Debian's interpreter, which has Debian's pyatspi.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: no python3-pyatspi"; exit 77; }
for programa in dbus-daemon dbus-send; do
    command -v "$programa" >/dev/null || { echo "SKIP: no $programa"; exit 77; }
done

here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
source "$here/comun.sh"

start_x
# What a screen reader sets at its start; the accessibility bus is started for it.
if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >"$work/a11y.log" 2>&1; then
    echo "SKIP: the accessibility bus cannot start: $(cat "$work/a11y.log")"
    exit 77
fi

# Numeric names, which a sweep takes one a tick: 40 entries keep it going for four seconds.
mkdir "$work/run"
cd "$work/run"
for i in $(seq 1 40); do printf '127.0.0.%d\r\n10.9.9.%d\r\nT%d\r\n' "$i" "$i" "$((i % 3))"; done >IP_Data.dat
QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY='' "$exe" >"$work/tolvena.log" 2>&1 &
app_pid=$!
wait_for 200 xdotool search --pid "$app_pid" --name '^Tolvena v1\.2$' >"$work/windows" ||
    fail "no window titled \"Tolvena v1.2\""
window=$(head -n 1 "$work/windows")
xdotool windowfocus --sync "$window"

"$python" "$here/lector.py" "$app_pid" "$window" 40 || fail "what a screen reader hears is not right"
