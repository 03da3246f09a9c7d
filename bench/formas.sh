#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb as a user meets it, for each shape of list (bench_tolvena
# --generar-forma: tipos, tipos300, prefijos, realista), its file in list order as the program
# saves it, on all cores and under `taskset -c 0,1`: the time from exec to the main window shown,
# resident memory and peak at that moment, beside GNU sort of the same names (UTF-8, C.UTF-8)
# run just before in the same loop; then the file rewritten from outside three times, and the
# memory once each reload is done.
# Usage: bench/formas.sh [N] [runs] [shape...]   (default 1000000 3, every shape)
#        bench/formas.sh --todo [N] [rounds] [shape...]   (default 1000000 2, every shape and the
#        benchmark's own list): every target measured from outside in one run (bench/fuera.py: exec
#        to MapNotify, the main thread's longest hold while the pointer moves, three outside changes,
#        header-click re-sorts, the export beside iconv), printed as one table.
# TOLVENA=path runs another build of the program (a build before a change, say) on the same files;
# SIN_COMPILAR=1 builds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --todo ]; then
    shift
    [ -n "${SIN_COMPILAR:-}" ] || "$root/scripts/build" -DTOLVENA_BUILD_BENCH=ON >/dev/null
    exec python3 "$root/bench/fuera.py" "${TOLVENA:-$root/build/src/app/tolvena}" "$root/build/bench/bench_tolvena" "$@"
fi
n=${1:-1000000}
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
formas=("$@")
[ ${#formas[@]} -gt 0 ] || formas=(tipos tipos300 prefijos realista)
[ -n "${SIN_COMPILAR:-}" ] || "$root/scripts/build" -DTOLVENA_BUILD_BENCH=ON >/dev/null
exe=${TOLVENA:-$root/build/src/app/tolvena}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

ms() { echo $((($2 - $1) / 1000000)); }
kb() { awk -v c="$1:" '$1 == c {print int($2 / 1024)}' "/proc/$2/status"; }

# One start in folder $1 under $2 (a CPU pinning or nothing); prints ms, resident and peak MB; the
# program is left running, its pid in $pid.
arrancar() {
    local start shown
    start=$(date +%s%N)
    (cd "$1" && DISPLAY=$display XDG_RUNTIME_DIR=$1 exec $2 "$exe" 2>/dev/null) &
    pid=$!
    until DISPLAY=$display xwininfo -name "Tolvena v1.2" >/dev/null 2>&1; do sleep 0.005; done
    shown=$(date +%s%N)
    echo "$(ms "$start" "$shown") $(kb VmRSS "$pid") $(kb VmHWM "$pid")"
}

# Rewrites the file from outside (one entry added, then renamed over it) and waits for the reload
# to end, when the process's CPU time stops growing.
rehacer() {
    cp "$1/IP_Data.dat" "$1/nuevo.dat"
    printf 'zz-recarga-%d.ejemplo.es\r\n10.0.0.%d\r\nWeb\r\n' "$2" "$2" >>"$1/nuevo.dat"
    mv "$1/nuevo.dat" "$1/IP_Data.dat"
    sleep 0.5
    local antes=-1 ahora
    ahora=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    while [ "$ahora" != "$antes" ]; do
        antes=$ahora
        sleep 0.5
        ahora=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    done
}

for forma in "${formas[@]}"; do
    "$root/build/bench/bench_tolvena" --generar-forma "$forma" "$n" "$work/$forma.dat" ordenado
    awk 'NR % 3 == 1' "$work/$forma.dat" | tr -d '\r' | iconv -f cp1252 -t utf-8 >"$work/$forma.nombres"
    for cpus in todos 0,1; do
        pin=$([ "$cpus" = todos ] || echo "taskset -c $cpus")
        for i in $(seq "$runs"); do
            dir="$work/$forma-$cpus-$i"
            mkdir "$dir"
            cp "$work/$forma.dat" "$dir/IP_Data.dat"
            t0=$(date +%s%N)
            LC_ALL=C.UTF-8 $pin sort -o /dev/null "$work/$forma.nombres"
            t1=$(date +%s%N)
            arrancar "$dir" "$pin" >"$work/arranque"
            read -r tarda rss hwm <"$work/arranque"
            orden=$(ms "$t0" "$t1")
            printf '%s, %d entries, cores %s, run %d: window shown after %d ms (sort %d ms: %s x), %d MB resident, %d MB peak\n' \
                "$forma" "$n" "$cpus" "$i" "$tarda" "$orden" "$(awk -v a="$tarda" -v b="$orden" 'BEGIN {printf "%.2f", a / b}')" \
                "$rss" "$hwm"
            if [ "$i" -eq 1 ] && [ "$cpus" = todos ]; then
                for r in 1 2 3; do
                    rehacer "$dir" "$r"
                    printf '  after outside change %d: %d MB resident (%+d %%), %d MB peak\n' "$r" "$(kb VmRSS "$pid")" \
                        $((($(kb VmRSS "$pid") - rss) * 100 / rss)) "$(kb VmHWM "$pid")"
                done
            fi
            kill "$pid"
            wait "$pid" 2>/dev/null || true
            rm -rf "$dir"
        done
    done
done
