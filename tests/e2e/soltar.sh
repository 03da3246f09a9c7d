#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Drops from another program: the built program under a private X server, and a second program
# (otro_programa) whose window a mouse press starts a drag from, moved onto the list with the button
# held. That program ends as soon as its drag is over. A dragged file, a dragged text, two files at
# once (one confirmation) and a drop of a file with a remote URL and a FIFO (one warning, the file
# imported) reach IP_Data.dat; a close request while the confirmation is up (as the window manager
# sends it, Ctrl+Q, SIGTERM) closes the program with status 0 and the list unchanged. As root, in a
# mount namespace whose /etc/resolv.conf names a server that never answers, the same while the
# lookups' progress is up.
# With --gestor, the same under a window manager (openbox); skipped (77) where there is none.
# Usage: soltar.sh path/to/tolvena path/to/otro_programa [--gestor]
set -euo pipefail

if [ -z "${TOLVENA_DNS_PROPIO:-}" ] && [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    TOLVENA_DNS_PROPIO=1 exec unshare -m "$0" "$@"
fi

exe=$(readlink -f "${1:?usage: soltar.sh path/to/tolvena path/to/otro_programa [--gestor]}")
otro=$(readlink -f "${2:?usage: soltar.sh path/to/tolvena path/to/otro_programa [--gestor]}")
gestor=${3:-}
[ -x "$exe" ] && [ -x "$otro" ] || { echo "not executables: $exe $otro" >&2; exit 1; }
if [ "$gestor" = --gestor ] && ! command -v openbox >/dev/null; then
    echo "SKIP: no openbox here"
    exit 77
fi

source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

start_x
wm_pid=""
if [ "$gestor" = --gestor ]; then
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # The programs left at the end go first, then the window manager, then the server.
    xvfb_pid="$wm_pid $xvfb_pid"
    wait_for 100 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null || fail "openbox did not start"
    wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
fi

mkdir "$work/run"
cd "$work/run"
printf 'previo.example\r\n10.0.0.1\r\nWeb\r\n' >IP_Data.dat
printf '10.1.0.1 uno.example\n' >"$work/uno.hosts"
printf '10.2.0.1 dos.example\n' >"$work/dos.hosts"
printf '10.3.0.1 tres.example\n' >"$work/tres.hosts"
mkfifo "$work/tuberia"

start() {
    QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY='' "$exe" >"$work/tolvena.log" 2>&1 &
    app_pid=$!
    wait_for 200 xdotool search --all --pid "$app_pid" --name '^Tolvena v1\.2$' >"$work/windows" ||
        fail "no window titled \"Tolvena v1.2\""
    window=$(head -n 1 "$work/windows")
}

# Drags what "$@" gives otro_programa onto the list's rows, the button held all the way.
drag() {
    QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY="" "$otro" arrastrar "$@" >"$work/otro.out" 2>"$work/otro.log" &
    local otro_pid=$!
    wait_for 100 xdotool search --all --pid "$otro_pid" --name '^Otro programa$' >"$work/otro.windows" ||
        fail "no window of the other program"
    local origen
    origen=$(head -n 1 "$work/otro.windows")
    xdotool mousemove --window "$origen" 50 50 mousedown 1
    sleep 0.2
    for x in 60 120 180 240; do
        xdotool mousemove --window "$window" "$x" 150
        sleep 0.1
    done
    xdotool mouseup 1
    local status=0
    wait "$otro_pid" || status=$?
    [ "$status" -eq 0 ] && [ "$(cat "$work/otro.out")" = copia ] ||
        fail "the drop was not taken: $(cat "$work/otro.out" "$work/otro.log")"
}

# Waits for a box titled "Importar lista" other than $1 and prints its id.
box() {
    local previa=${1:-none}
    wait_for 100 sh -c "xdotool search --all --onlyvisible --pid $app_pid --name '^Importar lista\$' | grep -vx '$previa' >'$work/box'" ||
        fail "no box titled \"Importar lista\""
    head -n 1 "$work/box"
}

# Gives box $1 the keyboard and presses the keys "${@:2}". Without a window manager the focus is
# set directly, and Qt takes keys for a window once it has seen the focus come.
press() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    sleep 0.3
    xdotool key --clearmodifiers "${@:2}"
}

# Answers box $1 with its default button, Aceptar.
answer() {
    press "$1" Return
    wait_for 50 sh -c "! xdotool search --all --onlyvisible --pid $app_pid --name '^Importar lista\$' | grep -qx '$1'" ||
        fail "the box did not take Enter"
}

listed() { tr -d '\r' <IP_Data.dat | paste - - - | grep -q "^$1	$2	"; }

start
drag --url "file://$work/uno.hosts"
answer "$(box)"
wait_for 100 listed uno.example 10.1.0.1 || fail "the dragged file was not imported"
echo "a dragged file is imported"

drag --texto $'10.4.0.1 texto.example\n'
answer "$(box)"
wait_for 100 listed texto.example 10.4.0.1 || fail "the dragged text was not imported"
echo "a dragged text is imported"

drag --url "file://$work/dos.hosts" --url "file://$work/tres.hosts"
b=$(box)
answer "$b"
wait_for 100 listed tres.example 10.3.0.1 || fail "the two dragged files were not imported"
listed dos.example 10.2.0.1 || fail "the first of two dragged files was not imported"
! xdotool search --all --onlyvisible --pid "$app_pid" --name '^Importar lista$' >/dev/null || fail "a second confirmation came"
echo "two files dropped at once are one import"

printf '10.5.0.1 cinco.example\n' >"$work/cinco.hosts"
drag --url "http://example.com/lista.txt" --url "file://$work/tuberia" --url "file://$work/cinco.hosts"
aviso=$(box)
answer "$aviso"
answer "$(box "$aviso")"
wait_for 100 listed cinco.example 10.5.0.1 || fail "the file beside a remote URL and a FIFO was not imported"
echo "a remote URL and a FIFO are refused, the file beside them imported"

# Closes the program the way $1 says while box $2 is up, and expects status 0 and the list as it was.
close_during() {
    case $1 in
    gestor) "$otro" cerrar "$window" ;;
    ctrl-q) press "$2" ctrl+q ;;
    sigterm) kill -TERM "$app_pid" ;;
    esac
    local status=0
    timeout 10 tail --pid="$app_pid" -f /dev/null || fail "$1 during the $3 did not close the program"
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "$1 during the $3 ended the program with status $status"
    cmp -s IP_Data.dat "$work/antes" || fail "$1 during the $3 changed the list"
    echo "$1 during the $3 closes the program, the list unchanged"
}

cp IP_Data.dat "$work/antes"
for cierre in gestor ctrl-q sigterm; do
    drag --url "file://$work/uno.hosts"
    close_during "$cierre" "$(box)" confirmation
    [ "$cierre" = sigterm ] || start
done

if [ -n "${TOLVENA_DNS_PROPIO:-}" ]; then
    # A loopback address of its own: the network is shared with the tests that run beside this one.
    servidor=127.53.$((RANDOM % 250 + 1)).$((RANDOM % 250 + 1))
    printf 'nameserver %s\noptions timeout:30 attempts:1\n' "$servidor" >"$work/resolv.conf"
    mount --bind "$work/resolv.conf" /etc/resolv.conf || fail "/etc/resolv.conf cannot be replaced"
    "$otro" mudo "$servidor" >"$work/consultas" &
    # Ended before the server, after the program.
    xvfb_pid="$! $xvfb_pid"
    for cierre in gestor ctrl-q sigterm; do
        start
        : >"$work/consultas"
        drag --texto $'lento.example\n'
        # Its lookup waits on the server: the progress is what is up.
        wait_for 100 test -s "$work/consultas" || fail "the import's lookup did not reach the name server"
        close_during "$cierre" "$(box)" progress
    done
else
    echo "not root or no mount namespace: the close during the progress is not tried"
fi
echo "PASS: drops from another program${gestor:+ under openbox} are imported; a close during the import closes"
