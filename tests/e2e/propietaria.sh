#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The sweep window belongs to the main window: under a real window manager (openbox) on a private X
# server, it is transient for the main window and stays above it after a click on the main window,
# which stays usable. Skips (status 77) where openbox is not installed.
# Usage: propietaria.sh path/to/tolvena
set -euo pipefail

exe=$(readlink -f "${1:?usage: propietaria.sh path/to/tolvena}")
[ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 1; }
command -v openbox >/dev/null || { echo "SKIP: openbox is not installed"; exit 77; }

source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

start_x
openbox --config-file /dev/null >"$work/openbox.log" 2>&1 &
other_pids="$other_pids $!"
gestor() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 100 gestor || fail "openbox did not start: $(cat "$work/openbox.log")"

# Numeric names, which a sweep takes one a tick: 150 entries keep it going for 15 seconds.
mkdir "$work/run"
cd "$work/run"
for i in $(seq 1 150); do printf '127.0.0.%d\r\n10.9.9.%d\r\nT\r\n' "$i" "$i"; done >IP_Data.dat
QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY='' "$exe" >"$work/tolvena.log" 2>&1 &
app_pid=$!
wait_for 200 xdotool search --pid "$app_pid" --name '^Tolvena v1\.2$' >"$work/windows" ||
    fail "no window titled \"Tolvena v1.2\""
principal=$(printf '0x%x' "$(head -n 1 "$work/windows")")

# A press on the first row selects it; the menu opens on the release; T is "Comprobar &Todos".
xdotool mousemove --window "$principal" 100 106 click 3
sleep 0.3
xdotool key t
wait_for 100 test -f IP_Temp.tmp || fail "the sweep did not start"

# The sweep window: the program's other managed window.
barrido_de() {
    xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | while read -r w; do
        [ "$(xprop -id "$w" _NET_WM_PID | grep -o '[0-9]*$')" = "$app_pid" ] && [ "$((w))" != "$((principal))" ] &&
            printf '0x%x\n' "$((w))"
    done
}
hay_barrido() { [ -n "$(barrido_de)" ]; }
wait_for 100 hay_barrido ||
    fail "no sweep window is managed: $(xprop -root _NET_CLIENT_LIST); the main window is $principal"
barrido=$(barrido_de | head -n 1)
transitoria=$(xprop -id "$barrido" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*$' || true)
[ "$((${transitoria:-0}))" = "$((principal))" ] ||
    fail "the sweep window $barrido is transient for '${transitoria:-nothing}', not for the main window $principal"

# Bottom to top: after a click on the main window, the sweep window is still above it.
encima() {
    local orden
    orden=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r w; do printf '0x%x\n' "$((w))"; done)
    [ "$(printf '%s\n' "$orden" | grep -nx "$barrido" | cut -d: -f1)" -gt \
        "$(printf '%s\n' "$orden" | grep -nx "$principal" | cut -d: -f1)" ]
}
xdotool mousemove --window "$principal" 300 30 click 1
sleep 0.5
[ -f IP_Temp.tmp ] || fail "the sweep ended before the click could be checked"
encima || fail "after a click on the main window, the sweep window is below it: $(xprop -root _NET_CLIENT_LIST_STACKING)"
xwininfo -id "$barrido" | grep -q 'Map State: IsViewable' || fail "the sweep window is not viewable"
# Brought forward again, Escape stops the sweep and its window goes (a summary box of the changed
# addresses comes instead).
xdotool windowactivate --sync "$barrido"
xdotool key Escape
wait_for 100 test ! -f IP_Temp.tmp || fail "the sweep did not end"
sin_barrido() { ! barrido_de | grep -qx "$barrido"; }
wait_for 50 sin_barrido || fail "the sweep window stayed: $(barrido_de) in $(xprop -root _NET_CLIENT_LIST); $(cat "$work/tolvena.log")"
echo "PASS: the sweep window $barrido is transient for the main window $principal and stays above it after a click"
