#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A termination signal is a close: the built program under a private X server, sent SIGTERM in the
# middle of a sweep (started from the list's pop-up menu), ends with status 0 having kept the
# sweep's results and the rest of the list, removed its work file, and left its runtime folder
# empty; SIGINT and SIGHUP close an idle program the same way, and SIGTERM one that shows an error
# box.
# Usage: senal.sh path/to/tolvena
set -euo pipefail

exe=$(readlink -f "${1:?usage: senal.sh path/to/tolvena}")
[ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 1; }

# The programs left at the end are killed: a termination signal is what this script tests.
final_signal=KILL
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

start_x

# Starts the program on a fresh folder $1 holding $2 entries: numeric names, which a sweep takes at
# once, each stored with an address the sweep will change.
start() {
    mkdir "$work/$1"
    for i in $(seq 1 "$2"); do printf '127.0.0.%d\r\n10.9.9.%d\r\nT\r\n' "$i" "$i"; done >"$work/$1/IP_Data.dat"
    (cd "$work/$1" && exec env QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY= "$exe" >"$work/tolvena.log" 2>&1) &
    app_pid=$!
    wait_for 200 xdotool search --pid "$app_pid" --name '^Tolvena v1\.2$' >"$work/windows" ||
        fail "no window titled \"Tolvena v1.2\""
    window=$(head -n 1 "$work/windows")
}

# Sends signal $1 and expects exit status 0 and an empty runtime folder.
close_by() {
    kill -s "$1" "$app_pid"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "SIG$1 ended the program with status $status"
    [ -z "$(ls -A "$work/runtime")" ] || fail "SIG$1 left in the runtime folder: $(ls -A "$work/runtime" | tr '\n' ' ')"
}

n=60
start barrido "$n"
# A press on the first row selects it; the menu opens on the release; T is "Comprobar &Todos".
xdotool mousemove --window "$window" 100 106 click 3
sleep 0.3
xdotool key t
wait_for 100 test -f "$work/barrido/IP_Temp.tmp" || fail "the sweep did not start"
sleep 1
[ -f "$work/barrido/IP_Temp.tmp" ] || fail "the sweep ended before the signal"
close_by TERM
cd "$work/barrido"
# The list, and the hidden lock the programs sharing it meet at, which stays.
[ "$(ls -A | grep -vx '\.IP_Data\.dat\.lock')" = IP_Data.dat ] || fail "left in the folder: $(ls -A | tr '\n' ' ')"
[ "$(grep -c $'\r$' IP_Data.dat)" -eq $((3 * n)) ] || fail "IP_Data.dat does not hold $n entries"
nuevas=$(grep -c $'^127\\.0\\.0\\.[0-9]*\r$' <(sed -n '2~3p' IP_Data.dat) || true)
[ "$nuevas" -gt 0 ] || fail "no result of the sweep was kept"
[ "$nuevas" -lt "$n" ] || fail "the sweep was not stopped"
for i in $(seq 1 "$n"); do
    grep -q "^127\\.0\\.0\\.$i"$'\r$' IP_Data.dat || fail "entry 127.0.0.$i is missing"
done
echo "SIGTERM mid-sweep: status 0, $nuevas of $n results kept, the rest as they were, no work file"

# With an error box open (the list replaced by a folder, which the watch tries to reload).
start caja 3
rm "$work/caja/IP_Data.dat"
mkdir "$work/caja/IP_Data.dat"
wait_for 100 xdotool search --pid "$app_pid" --name '^Tolvena$' >/dev/null || fail "no error box"
close_by TERM
echo "SIGTERM with an error box open: status 0"

for senal in INT HUP; do
    start "reposo-$senal" 3
    close_by "$senal"
    echo "SIG$senal: status 0"
done
echo "PASS: SIGTERM, SIGINT and SIGHUP close the program as its window's close does"
