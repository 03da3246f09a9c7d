#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Undo in the real program, driven by keys and clicks on a private X server: Delete then Ctrl+Z gives
# back the file's bytes; a sweep that changed three addresses is undone in one step; an undo after
# another program changed one of those entries keeps theirs and says so in a box.
# Usage: deshacer.sh path/to/tolvena
set -euo pipefail

exe=$(readlink -f "${1:?usage: deshacer.sh path/to/tolvena}")
[ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

start_x
mkdir "$work/run"
cd "$work/run"
# Numeric names, which resolve to themselves at once: a sweep gives each its own address.
printf '10.3\r\n10.9.9.3\r\nBase\r\n127.1\r\n10.9.9.1\r\nWeb\r\n127.2\r\n10.9.9.2\r\nWeb\r\n' >IP_Data.dat
cp IP_Data.dat "$work/inicial"
QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY='' "$exe" >"$work/tolvena.log" 2>&1 &
app_pid=$!
wait_for 200 xdotool search --pid "$app_pid" --name '^Tolvena v1\.2$' >"$work/windows" ||
    fail "no window titled \"Tolvena v1.2\""
window=$(head -n 1 "$work/windows")

# The shown window of the program titled exactly $1 (xdotool's own match is looser).
box() {
    local w
    for w in $(xdotool search --pid "$app_pid" --onlyvisible --name . 2>/dev/null); do
        [ "$(xdotool getwindowname "$w")" = "$1" ] && { echo "$w"; return 0; }
    done
    return 1
}

# Clicks the OK button of the box $1, at the middle of its bottom edge (no window manager here gives it
# the keyboard).
click_ok() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT - 24)) click 1
    sleep 0.3
}

# Keys to the main window, as a user gives them with it in front.
keys() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers "$@"
    sleep 0.3
}

# Remove the second entry with Delete, then Ctrl+Z.
xdotool mousemove --window "$window" 100 123 click 1
sleep 0.3
keys Delete
wait_for 50 bash -c '! cmp -s IP_Data.dat "$0"' "$work/inicial" || fail "Delete removed nothing"
grep -q '^127\.1'$'\r$' IP_Data.dat && fail "Delete removed another entry"
keys ctrl+z
wait_for 50 cmp -s IP_Data.dat "$work/inicial" || fail "Ctrl+Z did not give back the file's bytes"
echo "Delete then Ctrl+Z: IP_Data.dat byte for byte as before"

# A sweep: every address changes; one Ctrl+Z gives all three back.
xdotool mousemove --window "$window" 100 106 click 3
sleep 0.3
xdotool key t
wait_for 100 test -f IP_Temp.tmp || fail "the sweep did not start"
wait_for 100 bash -c '! test -f IP_Temp.tmp' || fail "the sweep did not end"
wait_for 50 grep -q '^127\.0\.0\.2'$'\r$' IP_Data.dat || fail "the sweep stored no new address"
cp IP_Data.dat "$work/barrido"
[ "$(sed -n '2~3p' IP_Data.dat | tr -d '\r' | tr '\n' ' ')" = "10.0.0.3 127.0.0.1 127.0.0.2 " ] ||
    fail "the sweep did not change the three addresses"
# The summary box the sweep ends with, closed.
wait_for 50 box "Comprobación terminada" >"$work/resumen" ||
    fail "no summary box after the sweep"
click_ok "$(head -n 1 "$work/resumen")"
wait_for 50 eval '! box "Comprobación terminada" >/dev/null' ||
    fail "the summary box did not close"
keys ctrl+z
wait_for 50 cmp -s IP_Data.dat "$work/inicial" || fail "one Ctrl+Z did not undo the whole sweep"
echo "a sweep that changed three addresses: undone in one step"

# Redone, then another program gives 127.1 an address of its own: the undo keeps theirs.
keys ctrl+shift+z
wait_for 50 cmp -s IP_Data.dat "$work/barrido" || fail "Ctrl+Shift+Z did not redo the sweep"
sed 's/^127\.0\.0\.1\r$/10.7.7.7\r/' "$work/barrido" >"$work/otro"
mv "$work/otro" IP_Data.dat
sleep 0.5
keys ctrl+z
wait_for 50 box Tolvena >"$work/caja" || fail "no box after a partial undo"
printf '10.3\r\n10.9.9.3\r\nBase\r\n127.1\r\n10.7.7.7\r\nWeb\r\n127.2\r\n10.9.9.2\r\nWeb\r\n' >"$work/esperado"
cmp -s IP_Data.dat "$work/esperado" || fail "the undo did not keep the other program's change"
# DESHACER_CAPTURA names a PNG for a look at the screen with the box up.
if [ -n "${DESHACER_CAPTURA:-}" ]; then import -window root "$DESHACER_CAPTURA"; fi
click_ok "$(head -n 1 "$work/caja")"
wait_for 50 eval '! box Tolvena >/dev/null' ||
    fail "the box did not close"
echo "an undo after another program's change: theirs kept, the box shown"
echo "PASS: undo in the real program"
