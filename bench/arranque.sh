#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Time from start to the main window shown, the CPU the start took and resident memory, with N stored
# entries (default 100,000), for the real program under Xvfb, each run a process of its own.
# Usage: bench/arranque.sh [N] [runs] [display] [ordenado] [recargas] ("ordenado": the file in list
# order, as the program saves it; otherwise as generated; "recargas": then the file rewritten from
# outside three times, and the memory once each reload is done).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-100000}
runs=${2:-5}
"$root/scripts/build" -DTOLVENA_BUILD_BENCH=ON >/dev/null
exe="$root/build/src/app/tolvena"
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
generar=--generar
[ "${4:-}" = ordenado ] && generar=--generar-ordenado
"$root/build/bench/bench_tolvena" "$generar" "$n" "$work/IP_Data.dat"

display=${3:-:$((100 + RANDOM % 800))}
# -noreset: a server that resets when its last client leaves refuses the next one for a moment.
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

for i in $(seq "$runs"); do
    start=$(date +%s%N)
    (cd "$work" && DISPLAY=$display XDG_RUNTIME_DIR=$work exec "$exe" 2>/dev/null) &
    pid=$!
    until DISPLAY=$display xwininfo -name "Tolvena v1.2" >/dev/null 2>&1; do sleep 0.005; done
    shown=$(date +%s%N)
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    # The start's CPU, every thread's (those ended too), user and system, in clock ticks.
    read -r usuario sistema < <(awk '{print $14, $15}' "/proc/$pid/stat")
    tic=$(getconf CLK_TCK)
    printf 'run %d: %d entries, window shown after %d ms, %d MB resident (%d MB peak), CPU %d ms (user %d, sys %d)\n' \
        "$i" "$n" $(((shown - start) / 1000000)) $((rss / 1024)) $((hwm / 1024)) \
        $(((usuario + sistema) * 1000 / tic)) $((usuario * 1000 / tic)) $((sistema * 1000 / tic))
    if [ "${5:-}" = recargas ]; then
        for r in 1 2 3; do
            cpu0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
            # Bytes the same as before are not loaded again: each rewrite adds one entry at the end.
            cp "$work/IP_Data.dat" "$work/nuevo.dat"
            printf 'zz-recarga-%d.ejemplo.es\r\n10.0.0.%d\r\nWeb\r\n' "$r" "$r" >>"$work/nuevo.dat"
            mv "$work/nuevo.dat" "$work/IP_Data.dat"
            # The reload is done when the process's CPU time stops growing.
            sleep 0.5
            antes=-1
            ahora=$(awk '{print $14 + $15}' "/proc/$pid/stat")
            while [ "$ahora" != "$antes" ]; do
                antes=$ahora; sleep 0.5; ahora=$(awk '{print $14 + $15}' "/proc/$pid/stat")
            done
            rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
            hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
            # The CPU the reload took tells that one took place.
            printf '  after outside rewrite %d: %d MB resident (%d MB peak), reload CPU %d ms\n' "$r" \
                $((rss / 1024)) $((hwm / 1024)) $(((ahora - cpu0) * 1000 / $(getconf CLK_TCK)))
        done
    fi
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
