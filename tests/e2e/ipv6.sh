#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb with a hosts file of its own (bound over /etc/hosts in a private mount
# namespace): a name with only an IPv6 address is added with it, a dual-stack name with its IPv4
# address, a typed IPv6 address as itself; exploring an IPv6 address opens it in brackets; sorted by
# address, IPv6 comes after IPv4. Skips (status 77) where no mount namespace can be made.
# Usage: ipv6.sh path/to/tolvena
set -euo pipefail

exe=$(readlink -f "${1:?usage: ipv6.sh path/to/tolvena}")
[ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 1; }

if [ -z "${TOLVENA_HOSTS_PROPIO:-}" ]; then
    # As root a mount namespace alone; otherwise inside a user namespace of our own.
    for opciones in -m -rm; do
        if unshare $opciones true 2>/dev/null; then
            TOLVENA_HOSTS_PROPIO=1 exec unshare $opciones "$0" "$@"
        fi
    done
    echo "SKIP: no mount namespace can be made here"
    exit 77
fi

source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

cat >"$work/hosts" <<'EOF'
127.0.0.1 localhost
2001:db8::5 v6only.test
192.0.2.10 dual.test
2001:db8::10 dual.test
EOF
mount --bind "$work/hosts" /etc/hosts || { echo "SKIP: /etc/hosts cannot be replaced here"; exit 77; }

# The browser: a stand-in that notes what it was asked to open.
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$work/abierto"
EOF
chmod +x "$work/bin/xdg-open"

start_x
mkdir "$work/run"
cd "$work/run"
PATH="$work/bin:$PATH" QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY='' XDG_CURRENT_DESKTOP='' \
    "$exe" >"$work/tolvena.log" 2>&1 &
app_pid=$!

wait_for 200 xdotool search --name '^Tolvena v1\.2$' >"$work/windows" || fail "no window titled \"Tolvena v1.2\""
window=$(head -n 1 "$work/windows")
xdotool windowfocus --sync "$window"

# The records of the data file, one a line: name, address and type, tab-separated.
registros() { tr -d '\r' <IP_Data.dat | paste - - -; }
contiene() { registros | grep -qxF "$(printf '%s\t%s\tEscoja Tipo...' "$1" "$2")"; }

# Types a name into the name field over what it held, and presses Enter. A stored entry takes the
# focus to the list, so the field is clicked first.
anadir() {
    xdotool mousemove --window "$window" 150 35 click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
}

anadir v6only.test
wait_for 100 contiene v6only.test 2001:db8::5 || fail "v6only.test not stored with 2001:db8::5"
anadir dual.test
wait_for 100 contiene dual.test 192.0.2.10 || fail "dual.test not stored with 192.0.2.10"
anadir 2001:DB8:0::7
wait_for 100 contiene 2001:DB8:0::7 2001:db8::7 || fail "2001:DB8:0::7 not stored as 2001:db8::7"

# The list is 16,80 in the window, inside a 2-pixel frame; header and rows are 17 high; the address
# column is the first one shown. By name, row 0 is the typed IPv6 address.
xdotool mousemove --window "$window" 68 107 click --repeat 2 --delay 80 1
wait_for 50 test -s "$work/abierto" || fail "exploring opened nothing"
[ "$(cat "$work/abierto")" = "http://[2001:db8::7]/" ] || fail "exploring opened $(cat "$work/abierto")"

# Sorted by address, and saved so by adding one more.
xdotool mousemove --window "$window" 68 90 click 1
anadir 10.0.0.1
wait_for 100 contiene 10.0.0.1 10.0.0.1 || fail "10.0.0.1 not stored"
orden=$(registros | cut -f 2 | tr '\n' ' ')
[ "$orden" = "10.0.0.1 192.0.2.10 2001:db8::5 2001:db8::7 " ] || fail "sorted by address: $orden"

echo "PASS: v6only.test 2001:db8::5, dual.test 192.0.2.10, 2001:DB8:0::7 as 2001:db8::7;" \
    "explored http://[2001:db8::7]/; by address: $orden"
