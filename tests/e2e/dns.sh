#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb, its names answered by a name server of our own on loopback that never
# answers IPv6 questions for an IPv4 name, as some routers do (a private mount and network namespace:
# its own /etc/resolv.conf, and nsswitch asking DNS alone). The IPv4 name is added without waiting
# for the IPv6 answer that never comes (the resolver's time limit is set to 30 s, the wait allowed
# is 10 s); an IPv6-only name is added with its IPv6 address; a name with both with its IPv4 one.
# Skips (status 77) where no such namespace can be made.
# Usage: dns.sh path/to/tolvena
set -euo pipefail

exe=$(readlink -f "${1:?usage: dns.sh path/to/tolvena}")
[ -x "$exe" ] || { echo "not an executable: $exe" >&2; exit 1; }

if [ -z "${TOLVENA_DNS_PROPIO:-}" ]; then
    # As root mount and network namespaces alone; otherwise inside a user namespace of our own.
    for opciones in -mn -rmn; do
        if unshare $opciones true 2>/dev/null; then
            TOLVENA_DNS_PROPIO=1 exec unshare $opciones "$0" "$@"
        fi
    done
    echo "SKIP: no mount and network namespace can be made here"
    exit 77
fi

# A program still waiting for an answer would hold a close up until it came.
final_signal=KILL
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

cat >"$work/zona" <<'EOF'
v4solo.test A 192.0.2.4
v4solo.test AAAA -
v6solo.test AAAA 2001:db8::6
ambos.test A 192.0.2.8
ambos.test AAAA 2001:db8::8
EOF
python3 "$(dirname "${BASH_SOURCE[0]}")/servidor_dns.py" 127.0.0.1 "$work/zona" "$work/preguntas" "$work/listo" \
    2>"$work/dns.log" &
other_pids="$other_pids $!"
wait_for 100 test -s "$work/listo" || fail "the name server did not start: $(cat "$work/dns.log")"

printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' >"$work/resolv.conf"
sed 's/^hosts:.*/hosts: dns/' /etc/nsswitch.conf >"$work/nsswitch.conf"
grep -q '^hosts: dns$' "$work/nsswitch.conf" || echo 'hosts: dns' >>"$work/nsswitch.conf"
for f in resolv.conf nsswitch.conf; do
    mount --bind "$work/$f" "$(readlink -f "/etc/$f")" || { echo "SKIP: /etc/$f cannot be replaced here"; exit 77; }
done
# Not getent: with loopback alone, the address-configuration check it asks for finds no IPv4.
python3 -c 'import socket; print(socket.getaddrinfo("v4solo.test", None, socket.AF_INET)[0][4][0])' 2>/dev/null |
    grep -qx '192\.0\.2\.4' || fail "the name server does not answer: $(cat "$work/dns.log")"

start_x
mkdir "$work/run"
cd "$work/run"
QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY='' XDG_CURRENT_DESKTOP='' "$exe" >"$work/tolvena.log" 2>&1 &
app_pid=$!

wait_for 200 xdotool search --pid "$app_pid" --name '^Tolvena v1\.2$' >"$work/windows" ||
    fail "no window titled \"Tolvena v1.2\""
window=$(head -n 1 "$work/windows")
xdotool windowfocus --sync "$window"

registros() { tr -d '\r' <IP_Data.dat | paste - - -; }
contiene() { registros | grep -qxF "$(printf '%s\t%s\tEscoja Tipo...' "$1" "$2")"; }
anadir() {
    xdotool mousemove --window "$window" 150 35 click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
}

anadir v4solo.test
wait_for 100 contiene v4solo.test 192.0.2.4 || fail "v4solo.test not stored with 192.0.2.4 within 10 s"
anadir v6solo.test
wait_for 100 contiene v6solo.test 2001:db8::6 || fail "v6solo.test not stored with 2001:db8::6"
anadir ambos.test
wait_for 100 contiene ambos.test 192.0.2.8 || fail "ambos.test not stored with 192.0.2.8"

echo "PASS: with IPv6 questions unanswered, v4solo.test 192.0.2.4; v6solo.test 2001:db8::6; ambos.test 192.0.2.8"
echo "questions asked: $(tr '\n' ' ' <"$work/preguntas")"
