#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two programs on one folder, each with its own runtime folder (as two machines on a network share
# would be, so the one-window lock does not join them), each with a numeric name typed, and Enter
# sent to both windows by one xdotool call, microseconds apart, over a list of N entries (a longer
# list makes each save, and so the time two saves can overlap, longer). Counts the trials whose data
# file keeps both added entries and every entry it started with.
# Usage: bench/dos_escritores.sh [trials] [N] [display]; TOLVENA=path runs another build of the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
trials=${1:-50}
n=${2:-10000}
display=${3:-:$((100 + RANDOM % 800))}
"$root/scripts/build" -DTOLVENA_BUILD_BENCH=ON >/dev/null
TOLVENA=${TOLVENA:-$root/build/src/app/tolvena}
work=$(mktemp -d)
exe="$work/tolvena" # a copy, so a rebuild meanwhile does not change what runs
cp "$TOLVENA" "$exe"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
# -noreset: a server that resets when its last client leaves refuses the next one for a moment.
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The window of one program, once shown.
ventana() {
    local w
    for _ in $(seq 400); do
        w=$(xdotool search --all --pid "$1" --name '^Tolvena v1\.2$' 2>/dev/null | head -n 1) || true
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.01
    done
    echo "no window for pid $1" >&2
    return 1
}

"$root/build/bench/bench_tolvena" --generar "$n" "$work/inicial.dat"
kept=0
lost=0
for i in $(seq "$trials"); do
    dir="$work/t$i"
    mkdir -p "$dir" "$work/rt$i-1" "$work/rt$i-2"
    chmod 700 "$work/rt$i-1" "$work/rt$i-2"
    cp "$work/inicial.dat" "$dir/IP_Data.dat"
    (cd "$dir" && XDG_RUNTIME_DIR="$work/rt$i-1" QT_QPA_PLATFORM=xcb exec "$exe" 2>>"$work/stderr") &
    p1=$!
    (cd "$dir" && XDG_RUNTIME_DIR="$work/rt$i-2" QT_QPA_PLATFORM=xcb exec "$exe" 2>>"$work/stderr") &
    p2=$!
    pids=("$p1" "$p2")
    w1=$(ventana "$p1")
    w2=$(ventana "$p2")
    a="10.0.$i.1"
    b="10.0.$i.2"
    xdotool type --window "$w1" "$a" 2>/dev/null
    xdotool type --window "$w2" "$b" 2>/dev/null
    sleep 0.3 # both fields filled before either Enter
    # Which one is told first alternates.
    if [ $((i % 2)) -eq 0 ]; then
        xdotool key --window "$w1" Return key --window "$w2" Return 2>/dev/null
    else
        xdotool key --window "$w2" Return key --window "$w1" Return 2>/dev/null
    fi
    # Both saves are done once both captions are the idle one an add ends with; then nothing
    # writes the file.
    for _ in $(seq 200); do
        t1=$(xdotool getwindowname "$w1" 2>/dev/null) || true
        t2=$(xdotool getwindowname "$w2" 2>/dev/null) || true
        [ "$t1" = "Tolvena v1.1" ] && [ "$t2" = "Tolvena v1.1" ] && break
        sleep 0.02
    done
    # One record a line: name, address, type.
    tr -d '\r' <"$dir/IP_Data.dat" | paste - - - >"$work/registros"
    hay=$(grep -c -e "^$a	$a	" -e "^$b	$b	" "$work/registros" || true)
    total=$(wc -l <"$work/registros")
    if [ "$hay" -eq 2 ] && [ "$total" -eq $((n + 2)) ]; then
        kept=$((kept + 1))
    else
        lost=$((lost + 1))
        echo "trial $i: $hay of the 2 added entries and $total of $((n + 2)) entries in the file"
    fi
    # A message box is a window of its own.
    for p in "$p1" "$p2"; do
        otras=$(xdotool search --all --onlyvisible --pid "$p" --name . 2>/dev/null | grep -vxF -e "$w1" -e "$w2" || true)
        for w in $otras; do echo "trial $i: pid $p shows \"$(xdotool getwindowname "$w" 2>/dev/null)\""; done
    done
    kill "$p1" "$p2" 2>/dev/null || true
    wait "$p1" "$p2" 2>/dev/null || true
    pids=()
done
echo "$trials trials: both entries kept in $kept, an entry lost in $lost"
[ -s "$work/stderr" ] && { echo "the programs' stderr:"; sort "$work/stderr" | uniq -c | head; }
exit 0
