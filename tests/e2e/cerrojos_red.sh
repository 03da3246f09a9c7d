#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The folder's locks across two mounts of one network folder (sshfs or GlusterFS, $1), with the tool
# in $2: held through one mount, each kind is tried through the other. The byte-range lock crosses
# on GlusterFS and not on sshfs, which is why the lock file is there; the lock file, and so what a
# change and what a sweep take, crosses on both. A holder killed on this host leaves a lock file that the next one
# takes over at once.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fs=$1
tool=$2
source "$here/carpeta_red.sh"
fail() {
    echo "FAIL ($fs): $*" >&2
    exit 1
}

montar_"$fs"

# Holds kind $1 through mount 1 for $2 ms, once it says it took it.
hold() {
    local said="$red_work/holder${#red_programas[@]}"
    "$tool" "$1" "$mnt1" "$2" >"$said" &
    red_programas+=($!)
    red_wait 100 grep -q . "$said" || fail "the holder of $1 said nothing"
    [ "$(cat "$said")" = tomado ] || fail "$1 was not free through mount 1"
}
other() {
    "$tool" "$1" "$mnt2" 0
}

expected_byte=ocupado
[ "$fs" = sshfs ] && expected_byte=tomado
for kind in byte fichero carpeta barrido; do
    hold "$kind" 4000
    got=$(other "$kind")
    want=ocupado
    [ "$kind" = byte ] && want=$expected_byte
    [ "$got" = "$want" ] || fail "$kind held through mount 1: through mount 2 $got, expected $want"
    echo "$fs: $kind held through one mount is $got through the other"
    kill "${red_programas[-1]}" 2>/dev/null
    wait "${red_programas[-1]}" 2>/dev/null
done

# A holder that died (on this host) is gone for good: its lock file is taken over at once.
hold fichero 60000
kill -9 "${red_programas[-1]}"
wait "${red_programas[-1]}" 2>/dev/null
ls -A "$mnt2" | grep -q '^\.IP_Data\.dat\.lock-red$' || fail "a killed holder left no lock file to take over"
got=$(other fichero)
[ "$got" = tomado ] || fail "the lock file of a killed holder was not taken over: $got"
echo "$fs: a killed holder's lock file is taken over through the other mount"
# Let go as it ends; the killed sweep holder's stays until a sweep takes it over.
[ -z "$(ls -A "$mnt1" | grep -x -e '\.IP_Data\.dat\.lock-red' -e '.*\.toma')" ] || fail "lock files left: $(ls -A "$mnt1")"
echo "PASS ($fs)"
