#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built program on a private X server on an empty folder given on its command line, with
# Qt's caption and layout options that it must ignore, and checks that its main window appears,
# centred, with its own caption, and that the first start leaves an empty IP_Data.dat in that folder
# alone.
# Usage: run.sh path/to/tolvena
set -euo pipefail

exe=$(readlink -f "${1:?usage: run.sh path/to/tolvena}")
[ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

start_x
mkdir "$work/run"
cd "$work"
QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY='' "$exe" -reverse run -qwindowtitle Otro >"$work/tolvena.log" 2>&1 &
app_pid=$!

wait_for 200 xdotool search --name '^Tolvena v1\.2$' >"$work/windows" || fail "no window titled \"Tolvena v1.2\""
window=$(head -n 1 "$work/windows")
kill -0 "$app_pid" 2>/dev/null || fail "tolvena ended after showing its window"

# No window manager here, so the outer size is the client size: (1024-433)/2, (768-375)/2 by halves.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 433 ] && [ "$HEIGHT" = 375 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 433x375"
[ "$X" = 296 ] && [ "$Y" = 197 ] || fail "window at $X,$Y, expected 296,197"
xprop -id "$window" _NET_WM_ICON | grep -qv 'not found' || fail "window has no icon"

cd "$work/run"
[ -f IP_Data.dat ] || fail "IP_Data.dat was not created"
[ ! -s IP_Data.dat ] || fail "IP_Data.dat is not empty"
[ "$(ls -A)" = IP_Data.dat ] || fail "unexpected files: $(ls -A | tr '\n' ' ')"

echo "PASS: window \"Tolvena v1.2\" at $X,$Y, ${WIDTH}x${HEIGHT}; empty IP_Data.dat"
