#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two real programs on two displays, each in its own mount of one network folder (sshfs or
# GlusterFS, $1), as two machines sharing a list: both press Enter at the same moment; adds seconds
# apart; an add against a removal; a sweep on one while the other adds. Nothing may be lost.
# Usage: red.sh sshfs|gluster TOLVENA [same-moment trials] [seconds apart] [trials apart] [add-against-removal trials]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fs=$1
exe=$2
barreras=${3:-3}
aparte=${4:-2}
separadas=${5:-2}
quitadas=${6:-1}
source "$here/carpeta_red.sh"
fail() {
    echo "FAIL ($fs): $*" >&2
    [ -f "$red_work/uno.log" ] && sed 's/^/  uno: /' "$red_work/uno.log" >&2
    [ -f "$red_work/dos.log" ] && sed 's/^/  dos: /' "$red_work/dos.log" >&2
    [ -f "$servidor/IP_Data.dat" ] && registros | sed 's/^/  IP_Data.dat: /' >&2
    exit 1
}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || skip "Xvfb and xdotool are needed"

montar_"$fs"

# The list they start with: numeric names, which resolve to themselves at once.
for i in $(seq 30); do printf '10.9.0.%d\r\n10.9.0.%d\r\ninicial\r\n' "$i" "$i"; done >"$mnt1/IP_Data.dat"

# One record a line: name, address, type; as the server holds it (a client may show a size it cached).
registros() {
    tr -d '\r' <"$servidor/IP_Data.dat" | paste - - -
}

# Program $1 (uno, dos) on a display of its own, in folder $2.
start() {
    local n=$1 dir=$2
    mkdir -p "$red_work/$n-rt" "$red_work/$n-home"
    chmod 700 "$red_work/$n-rt"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$red_work/$n.display" 2>/dev/null &
    red_programas+=($!)
    red_wait 100 grep -q '[0-9]' "$red_work/$n.display" || fail "Xvfb did not start"
    local d=":$(tr -dc '0-9' <"$red_work/$n.display")"
    (cd "$dir" && DISPLAY=$d HOME="$red_work/$n-home" XDG_RUNTIME_DIR="$red_work/$n-rt" QT_QPA_PLATFORM=xcb \
        WAYLAND_DISPLAY='' exec "$exe" >"$red_work/$n.log" 2>&1) &
    red_programas+=($!)
    local pid=$! w=""
    for _ in $(seq 200); do
        w=$(DISPLAY=$d xdotool search --all --pid "$pid" --name '^Tolvena v1\.[12]$' 2>/dev/null | head -n 1) || true
        [ -n "$w" ] && break
        sleep 0.05
    done
    [ -n "$w" ] || fail "no window for $n"
    eval "d_$n=$d w_$n=$w"
}
start uno "$mnt1"
start dos "$mnt2"
x() { local n=$1; shift; eval "DISPLAY=\$d_$n xdotool \"\$@\"" 2>/dev/null; }
win() { eval "echo \$w_$1"; }
idle() { [ "$(x "$1" getwindowname "$(win "$1")")" = "Tolvena v1.1" ]; }
both_idle() { idle uno && idle dos; }
# Into the name field, clicked first (the focus is on the list after an add), what was there deleted.
escribir() {
    x "$1" mousemove --window "$(win "$1")" 160 36 click 1
    x "$1" key --window "$(win "$1")" ctrl+a BackSpace
    x "$1" type --window "$(win "$1")" "$2"
}
enter() { x "$1" key --window "$(win "$1")" Return; }
# Waits for the program's command to end: its caption is the idle one again.
hecho() {
    sleep 0.3
    red_wait 300 "$@" || fail "a command did not end: captions \"$(x uno getwindowname "$w_uno")\", \"$(x dos getwindowname "$w_dos")\""
}
tiene() { registros | grep -q "^$1	$1	"; }
cuenta() { registros | wc -l; }

total=30
# Both press Enter at the same moment.
for i in $(seq "$barreras"); do
    a="10.1.$i.1" b="10.1.$i.2"
    escribir uno "$a"
    escribir dos "$b"
    sleep 0.2
    enter uno &
    e1=$!
    enter dos &
    wait "$e1" "$!"
    hecho both_idle
    total=$((total + 2))
    tiene "$a" && tiene "$b" && [ "$(cuenta)" -eq "$total" ] ||
        fail "same moment, trial $i: $(registros | grep -c -e "^$a	" -e "^$b	") of 2 added entries, $(cuenta) of $total in the file"
done
echo "$fs: both entries kept in $barreras of $barreras same-moment trials"

# A adds, B adds a few seconds later.
for i in $(seq "$separadas"); do
    a="10.2.$i.1" b="10.2.$i.2"
    escribir uno "$a"
    enter uno
    hecho idle uno
    sleep "$aparte"
    escribir dos "$b"
    enter dos
    hecho idle dos
    total=$((total + 2))
    tiene "$a" && tiene "$b" && [ "$(cuenta)" -eq "$total" ] || fail "adds ${aparte} s apart, trial $i: an entry lost"
done
echo "$fs: adds $aparte s apart kept both in $separadas of $separadas"

# B removes its first entry while A adds.
for i in $(seq "$quitadas"); do
    antes=$(registros | cut -f1 | sort)
    a="10.3.$i.1"
    escribir uno "$a"
    # The list's first row, then its pop-up menu, "Quitar de la lista"; the window is centred on a
    # display without a window manager.
    eval "$(x dos getwindowgeometry --shell "$w_dos")"
    x dos mousemove $((X + 100)) $((Y + 105)) click 1
    x dos mousemove $((X + 100)) $((Y + 105)) click 3
    sleep 0.3
    enter uno &
    e1=$!
    x dos key q &
    wait "$e1" "$!"
    hecho both_idle
    despues=$(registros | cut -f1 | sort)
    quitados=$(comm -23 <(echo "$antes") <(echo "$despues") | wc -l)
    tiene "$a" && [ "$quitados" -eq 1 ] && [ "$(cuenta)" -eq "$total" ] ||
        fail "add against removal, trial $i: added entry $(tiene "$a" && echo kept || echo lost), $quitados removed, $(cuenta) of $total"
done
echo "$fs: an add against a removal kept the add and removed one in $quitadas of $quitadas"

# A sweeps the list while B adds: the sweep's save keeps B's entries.
eval "$(x uno getwindowgeometry --shell "$w_uno")"
x uno mousemove $((X + 100)) $((Y + 105)) click 3
sleep 0.3
x uno key t
sleep 0.5
barrido=$(DISPLAY=$d_uno xdotool search --all --onlyvisible --name '^frmComprobarTodos$' 2>/dev/null | head -n 1)
[ -n "$barrido" ] || fail "the sweep did not start"
for i in 1 2; do
    b="10.4.$i.2"
    escribir dos "$b"
    enter dos
    hecho idle dos
done
total=$((total + 2))
red_wait 300 bash -c "! DISPLAY=$d_uno xdotool search --all --onlyvisible --name '^frmComprobarTodos\$' >/dev/null 2>&1" ||
    fail "the sweep did not end"
hecho idle uno
tiene 10.4.1.2 && tiene 10.4.2.2 && [ "$(cuenta)" -eq "$total" ] ||
    fail "sweep against adds: $(registros | grep -c '^10\.4\.') of 2 added entries, $(cuenta) of $total in the file"
echo "$fs: a sweep on one kept both adds made on the other meanwhile"

# No message box came up, and nothing is left beside the list but the lock files.
for n in uno dos; do
    otras=$(DISPLAY=$(eval "echo \$d_$n") xdotool search --all --onlyvisible --name . 2>/dev/null | grep -vxF "$(win "$n")" || true)
    for w in $otras; do fail "$n shows \"$(x "$n" getwindowname "$w")\""; done
done
restos=$(ls -A "$servidor" | grep -vxF -e IP_Data.dat -e .IP_Data.dat.lock -e .glusterfs || true)
[ -z "$restos" ] || fail "left beside the list: $restos"
echo "PASS ($fs)"
