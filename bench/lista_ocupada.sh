#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Another program holds the list for S seconds (15 unless told) while the real program, under a
# private X server, adds an entry: when the caption says it waits, when the box comes, a screenshot
# of the window mid-wait, and whether "Reintentar" (Enter on the box) writes the entry once the list
# is free. Usage: bench/lista_ocupada.sh [S] [folder] [holder's folder]; run from a build with the
# tests (build/tests/tomar_cerrojo). The folders may be two mounts of one network folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
s=${1:-15}
build=${BUILD:-$root/build}
work=$(mktemp -d)
dir=${2:-$work/lista}
otro=${3:-$dir}
mkdir -p "$dir" "$work/rt"
chmod 700 "$work/rt"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do grep -q '[0-9]' "$work/display" && break; sleep 0.1; done
export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
for i in $(seq 30); do printf '10.9.0.%d\r\n10.9.0.%d\r\ninicial\r\n' "$i" "$i"; done >"$dir/IP_Data.dat"
(cd "$dir" && XDG_RUNTIME_DIR="$work/rt" QT_QPA_PLATFORM=xcb exec "$build/src/app/tolvena" 2>"$work/stderr") &
pids+=($!)
app=$!
for _ in $(seq 200); do
    w=$(xdotool search --all --pid "$app" --name '^Tolvena v1\.2$' 2>/dev/null | head -n 1) || true
    [ -n "$w" ] && break
    sleep 0.05
done
"$build/tests/tomar_cerrojo" carpeta "$otro" $((s * 1000)) >"$work/holder" &
pids+=($!)
for _ in $(seq 100); do grep -q tomado "$work/holder" && break; sleep 0.05; done
xdotool type --window "$w" 10.7.7.7
t0=$(date +%s.%N)
xdotool key --window "$w" Return
caption="" box=""
shot_done=0
while :; do
    now=$(date +%s.%N)
    t=$(echo "$now - $t0" | bc)
    [ -z "$caption" ] && [ "$(xdotool getwindowname "$w")" = "Tolvena v1.1  (Esperando a otro programa ...)" ] && caption=$t
    if [ -z "$box" ] && b=$(xdotool search --all --onlyvisible --pid "$app" --name '^Tolvena$' 2>/dev/null | head -n 1) && [ -n "$b" ]; then
        box=$t
    fi
    if [ "$shot_done" = 0 ] && [ "$(echo "$t > 5" | bc)" = 1 ]; then
        import -window root "${SHOT:-/tmp/lista_ocupada.png}" 2>/dev/null || true
        shot_done=1
    fi
    [ -n "$box" ] && break
    [ "$(echo "$t > $s + 5" | bc)" = 1 ] && break
    sleep 0.02
done
echo "caption \"Esperando a otro programa ...\" after ${caption:-never} s; box after ${box:-never} s"
wait "${pids[2]}" || true # the holder lets go after S s
# The box has the focus: Enter is its default button, "Reintentar".
for b in $(xdotool search --all --onlyvisible --pid "$app" --name '^Tolvena$'); do
    xdotool windowfocus "$b" 2>/dev/null && xdotool key Return && break
done
for _ in $(seq 100); do
    [ "$(xdotool getwindowname "$w")" = "Tolvena v1.1" ] && break
    sleep 0.05
done
if tr -d '\r' <"$dir/IP_Data.dat" | paste - - - | grep -q '^10\.7\.7\.7	'; then
    echo "after \"Reintentar\" with the list free: the entry is in the file"
else
    echo "after \"Reintentar\" with the list free: the entry is NOT in the file"
fi
