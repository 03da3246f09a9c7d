#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A team's folder as a team sets it up: a group, two members each with an account of their own and
# Debian's umask 022, the group's setgid folder, a list the team made group-writable. In each trial
# both members' programs start on a fresh such folder and get Enter at the same moment (one xdotool
# call, microseconds apart): both entries are kept, nothing is said, and the list and the lock file
# are as group-writable, and the group's, as the list was. Then the same without the race: while one
# member holds the folder's lock, the other's add waits for it, and each one's save leaves the list
# as it was. Then a lock file one member made narrower than the list: the other member is told once,
# naming it, and the entries are still saved.
# Makes the accounts as root and removes them at the end; exits 77 where it cannot make them.
# Usage: equipo.sh path/to/tolvena [trials] [entries]
set -euo pipefail

exe_build=$(readlink -f "${1:?usage: equipo.sh path/to/tolvena [trials] [entries]}")
trials=${2:-3}
n=${3:-2000} # entries the list starts with: a longer list makes each save, and so the time two can meet, longer
[ "$(id -u)" -eq 0 ] || { echo "SKIP: making the members' accounts needs root"; exit 77; }
for c in groupadd useradd userdel groupdel setpriv python3 Xvfb xdotool; do
    command -v "$c" >/dev/null || { echo "SKIP: no $c here"; exit 77; }
done

source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

grupo="tlveq$$"
uno="tlvuno$$"
dos="tlvdos$$"
quitar_cuentas() {
    for u in "$uno" "$dos"; do
        # A process of theirs that is ending keeps the account a moment.
        for _ in $(seq 20); do
            id "$u" >/dev/null 2>&1 || break
            userdel "$u" >/dev/null 2>&1 || sleep 0.1
        done
        getent group "$u" >/dev/null && groupdel "$u" >/dev/null 2>&1
    done
    getent group "$grupo" >/dev/null && groupdel "$grupo" >/dev/null 2>&1
    return 0
}
# Their programs end first: an account with a process left cannot be removed.
trap 'estado=$?; set +e; for p in $app_pid; do kill "$p" && wait "$p"; done 2>/dev/null; app_pid=""
      quitar_cuentas; (exit $estado); cleanup' EXIT

# Each member with a group of their own, as Debian makes them, and the team's group besides.
groupadd "$grupo" 2>/dev/null && useradd -M -U -G "$grupo" -s /usr/sbin/nologin "$uno" 2>/dev/null &&
    useradd -M -U -G "$grupo" -s /usr/sbin/nologin "$dos" 2>/dev/null ||
    { echo "SKIP: the members' accounts cannot be made here"; exit 77; }

chmod 755 "$work"
exe="$work/tolvena" # where both members may run it
cp "$exe_build" "$exe"
chmod 755 "$exe"
for u in "$uno" "$dos"; do
    install -d -m 700 -o "$u" -g "$u" "$work/casa-$u" "$work/rt-$u"
done
# The members' programs are clients of this server too (start_x keeps it from resetting between
# the programs of one trial).
start_x -ac

# Runs "$@" as member $1 in folder $2, umask 022, with a home and a runtime folder of their own, in
# place of the shell that calls it: called in a subshell, or in the background, where $! is then
# that process itself.
como() {
    local u=$1 carpeta=$2
    shift 2
    # No session bus: one started for the program would outlive it, and its account with it.
    cd "$carpeta" && umask 022 && exec setpriv --reuid="$u" --regid="$u" --init-groups \
        env HOME="$work/casa-$u" XDG_RUNTIME_DIR="$work/rt-$u" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/rt-$u/sin-bus" "$@"
}

# The window of one program, once shown.
ventana() {
    local w
    for _ in $(seq 300); do
        w=$(xdotool search --all --pid "$1" --name '^Tolvena v1\.2$' 2>/dev/null | head -n 1) || true
        [ -n "$w" ] && { echo "$w"; return; }
        sleep 0.02
    done
    fail "no window for pid $1"
}

# Other windows of a program: its message boxes.
otras_ventanas() {
    xdotool search --all --onlyvisible --pid "$1" --name . 2>/dev/null | grep -vxF "$2" || true
}

# Waits until the window's caption is the idle one an add ends with.
esperar_fin() {
    for _ in $(seq 300); do
        [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "Tolvena v1.1" ] && return
        sleep 0.02
    done
    fail "the add in window $1 did not end"
}

# A fresh team folder whose list, of $3 entries, member $2 made and opened to the group.
carpeta_del_equipo() {
    install -d -m 2775 -g "$grupo" "$1"
    awk -v n="$3" 'BEGIN { for (i = 0; i < n; i++) printf "srv%05d\r\n10.1.%d.%d\r\nWeb\r\n", i, i / 250, i % 250 }' \
        >"$work/inicial.dat"
    (como "$2" "$1" sh -c 'cat >IP_Data.dat && chmod g+w IP_Data.dat') <"$work/inicial.dat"
}

# Member $1's program on folder $2, in the background: $! is its process.
empezar() {
    como "$1" "$2" env QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY='' "$exe" >>"$work/tolvena.log" 2>&1 &
}

# Types $2 into window $1's name field, clicked first (an add leaves the focus on the list).
escribir() {
    xdotool mousemove --window "$1" 114 36 click 1 key --window "$1" ctrl+a type --window "$1" "$2"
}
anadir() {
    escribir "$1" "$2"
    xdotool key --window "$1" Return
    esperar_fin "$1"
}

comprobar_permisos() {
    local ruta=$1 quien=$2
    [ "$(stat -c '%a %G' "$ruta")" = "664 $grupo" ] ||
        fail "$quien: $(basename "$ruta") is $(stat -c '%a %U:%G' "$ruta"), expected 664, group $grupo"
}


for i in $(seq "$trials"); do
    dir="$work/equipo$i"
    primero=$uno
    [ $((i % 2)) -eq 0 ] && primero=$dos
    carpeta_del_equipo "$dir" "$primero" "$n"
    empezar "$uno" "$dir"
    p1=$!
    empezar "$dos" "$dir"
    p2=$!
    app_pid="$p1 $p2"
    w1=$(ventana "$p1")
    w2=$(ventana "$p2")
    a="10.0.$i.1"
    b="10.0.$i.2"
    xdotool type --window "$w1" "$a" 2>/dev/null || fail "trial $i: cannot type into window $w1"
    xdotool type --window "$w2" "$b" 2>/dev/null || fail "trial $i: cannot type into window $w2"
    sleep 0.3 # both fields filled before either Enter
    if [ $((i % 2)) -eq 0 ]; then
        xdotool key --window "$w1" Return key --window "$w2" Return
    else
        xdotool key --window "$w2" Return key --window "$w1" Return
    fi
    esperar_fin "$w1"
    esperar_fin "$w2"
    tr -d '\r' <"$dir/IP_Data.dat" | paste - - - >"$work/registros"
    hay=$(grep -c -e "^$a	$a	" -e "^$b	$b	" "$work/registros" || true)
    total=$(wc -l <"$work/registros")
    [ "$hay" -eq 2 ] && [ "$total" -eq $((n + 2)) ] ||
        fail "trial $i: $hay of the 2 added entries and $total of $((n + 2)) entries kept"
    comprobar_permisos "$dir/IP_Data.dat" "trial $i"
    comprobar_permisos "$dir/.IP_Data.dat.lock" "trial $i"
    [ -z "$(otras_ventanas "$p1" "$w1")$(otras_ventanas "$p2" "$w2")" ] || fail "trial $i: a message box is shown"
    kill "$p1" "$p2"
    wait "$p1" "$p2" 2>/dev/null || true
    app_pid=""
done

# One member's program holding the folder's lock (as during its save) makes the other's add wait:
# both lock the same file. Held here, by member 1, the way the program holds it.
dir="$work/espera"
carpeta_del_equipo "$dir" "$uno" 0
empezar "$uno" "$dir"
p1=$!
app_pid=$p1
w1=$(ventana "$p1")
anadir "$w1" 10.0.0.1 # the lock file made
comprobar_permisos "$dir/IP_Data.dat" "member 1's save"
kill "$p1"
wait "$p1" 2>/dev/null || true
empezar "$dos" "$dir"
p2=$!
app_pid=$p2
w2=$(ventana "$p2")
escribir "$w2" 10.0.0.2
como "$uno" "$dir" python3 -c 'import fcntl, os, sys, time
fd = os.open(".IP_Data.dat.lock", os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX, 1, 0)
print("held", flush=True)
time.sleep(1.5)' >"$work/tenido" &
tenedor=$!
app_pid="$p2 $tenedor"
wait_for 50 grep -q held "$work/tenido" || fail "member 1 could not hold the folder's lock"
xdotool key --window "$w2" Return
sleep 0.5
grep -q '^10\.0\.0\.2' "$dir/IP_Data.dat" && fail "member 2's add did not wait for member 1's lock"
wait "$tenedor"
esperar_fin "$w2"
grep -q '^10\.0\.0\.2' "$dir/IP_Data.dat" || fail "member 2's add was not saved once the lock was let go"
comprobar_permisos "$dir/IP_Data.dat" "member 2's save"
kill "$p2"
wait "$p2" 2>/dev/null || true

# A lock file left narrower than the list by its owner (an older program): the other member may
# write the list but not lock it, and is told so once.
dir="$work/ajeno"
carpeta_del_equipo "$dir" "$uno" 0
(como "$uno" "$dir" sh -c ': >.IP_Data.dat.lock')
empezar "$dos" "$dir"
p2=$!
app_pid=$p2
w2=$(ventana "$p2")
anadir "$w2" 10.0.0.1
aviso=""
for _ in $(seq 200); do
    aviso=$(xdotool search --all --onlyvisible --pid "$p2" --name '^Tolvena$' 2>/dev/null | head -n 1) || true
    [ -n "$aviso" ] && break
    sleep 0.02
done
[ -n "$aviso" ] || fail "no warning titled \"Tolvena\" for the lock file closed to the member"
# A message box takes no key sent to it: focused, it gets one from the keyboard, once it is ready.
cerrado=""
for _ in $(seq 25); do
    xdotool windowfocus --sync "$aviso" key Return 2>/dev/null || true
    sleep 0.2
    xwininfo -id "$aviso" 2>/dev/null | grep -q IsViewable || { cerrado=1; break; }
done
[ -n "$cerrado" ] || fail "the warning did not close"
anadir "$w2" 10.0.0.2
sleep 0.3
[ -z "$(otras_ventanas "$p2" "$w2")" ] || fail "told a second time"
[ "$(tr -d '\r' <"$dir/IP_Data.dat" | paste - - - | cut -f 1 | tr '\n' ' ')" = "10.0.0.1 10.0.0.2 " ] ||
    fail "the member's entries were not saved"
[ "$(stat -c '%a %U' "$dir/.IP_Data.dat.lock")" = "644 $uno" ] || fail "another's lock file was changed"

echo "PASS: $trials trials of two members at once, both entries kept, list and lock file 664 and the group's;" \
    "one member's lock held the other's add; a lock file closed to a member told once"
