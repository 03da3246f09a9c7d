#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program again and again under Xvfb with N stored entries, half of the starts with
# the file in list order and half not, and keeps the stderr and core dump of every start that did
# not show its window or did not end by our SIGTERM. Usage: bench/arranques.sh [starts] [N] [display]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
starts=${1:-300}
n=${2:-100000}
display=${3:-:$((100 + RANDOM % 800))}
[ -n "${SIN_COMPILAR:-}" ] || "$root/scripts/build" -DTOLVENA_BUILD_BENCH=ON >/dev/null
work=$(mktemp -d)
exe="$work/tolvena" # a copy, so a rebuild meanwhile does not change what runs
cp "$root/build/src/app/tolvena" "$exe"
trap 'kill $xvfb 2>/dev/null || true' EXIT
mkdir -p "$work/desorden" "$work/orden" "$work/fallos"
"$root/build/bench/bench_tolvena" --generar "$n" "$work/desorden/IP_Data.dat"
"$root/build/bench/bench_tolvena" --generar-ordenado "$n" "$work/orden/IP_Data.dat"

# Without -noreset Xvfb resets itself whenever its last client leaves, and a client that connects
# during the reset is refused: Qt then aborts before any window ("could not connect to display").
# XVFB_OPCIONES= (empty) runs the server as it was.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp ${XVFB_OPCIONES--noreset} >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

ulimit -c unlimited
malos=0
for i in $(seq "$starts"); do
    caso=$([ $((i % 2)) -eq 0 ] && echo orden || echo desorden)
    dir="$work/$caso"
    cp "$dir/IP_Data.dat" "$dir/IP_Data.copia" # a start may rewrite nothing, but keep the input whole
    rm -f "$dir"/core*
    (cd "$dir" && DISPLAY=$display XDG_RUNTIME_DIR=$work exec "$exe" 2>"$work/stderr") &
    pid=$!
    visto=0
    for _ in $(seq 2000); do
        kill -0 "$pid" 2>/dev/null || break
        if DISPLAY=$display xwininfo -name "Tolvena v1.2" >/dev/null 2>&1; then visto=1; break; fi
        sleep 0.005
    done
    kill -TERM "$pid" 2>/dev/null || true
    rc=0; wait "$pid" 2>/dev/null || rc=$?
    if [ "$visto" -eq 0 ] || { [ "$rc" -ne 0 ] && [ "$rc" -ne 143 ]; } || [ -s "$work/stderr" ]; then
        malos=$((malos + 1))
        mkdir -p "$work/fallos/$i"
        mv "$work/stderr" "$work/fallos/$i/"
        mv "$dir"/core* "$work/fallos/$i/" 2>/dev/null || true
        echo "start $i ($caso): window shown $visto, exit $rc; kept in $work/fallos/$i"
    fi
    cmp -s "$dir/IP_Data.dat" "$dir/IP_Data.copia" || { echo "start $i ($caso): file changed"; cp "$dir/IP_Data.copia" "$dir/IP_Data.dat"; }
done
echo "$starts starts with $n entries: $malos abnormal (kept in $work/fallos)"
