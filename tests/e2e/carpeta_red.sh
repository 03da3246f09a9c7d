# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests of a list shared through a network folder: one folder mounted twice, as two
# machines would mount it, by sshfs through an sshd of the test's own on a loopback port, or by two
# GlusterFS clients of a volume on loopback. Everything it starts (daemons, mounts) is stopped by
# PID or unmounted when the script ends, also on failure. Where it cannot start, the test is skipped
# (77) with the reason.
#
# After montar_sshfs or montar_gluster: $mnt1 and $mnt2, the two mounts of one folder, and
# $servidor, the folder on the server's side, which holds the truth.

red_work=$(mktemp -d)
red_programas=() # what the test itself starts: stopped first, the last started first
red_pids=()      # the daemons behind the mounts: stopped after the unmount
red_mounts=()
red_gluster=""
red_cleanup() {
    set +e
    local m p i
    for ((i = ${#red_programas[@]} - 1; i >= 0; i--)); do
        kill "${red_programas[i]}" 2>/dev/null
        wait "${red_programas[i]}" 2>/dev/null
    done
    for m in "${red_mounts[@]}"; do
        umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null
    done
    if [ -n "$red_gluster" ]; then
        gluster --mode=script volume stop "$red_gluster" force >/dev/null 2>&1
        gluster --mode=script volume delete "$red_gluster" >/dev/null 2>&1
    fi
    for p in "${red_pids[@]}"; do
        kill "$p" 2>/dev/null
    done
    for p in "${red_pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$p" 2>/dev/null
    done
    rm -rf "$red_work"
}
red_salir() {
    local status=$?
    red_cleanup
    exit "$status"
}
trap red_salir EXIT
trap 'exit 2' INT TERM

skip() {
    echo "SKIP: $*" >&2
    exit 77
}

red_wait() {
    local tries=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

red_mounted() {
    grep -q " $1 " /proc/self/mountinfo
}

requisitos_fuse() {
    [ "$(id -u)" -eq 0 ] || skip "mounting needs root"
    [ -c /dev/fuse ] || skip "no /dev/fuse"
    command -v "$1" >/dev/null || skip "$1 is not installed"
}

montar_sshfs() {
    requisitos_fuse sshfs
    command -v sshd >/dev/null || [ -x /usr/sbin/sshd ] || skip "openssh-server is not installed"
    local sshd=/usr/sbin/sshd d="$red_work/ssh"
    mkdir -p "$d" "$red_work/share" "$red_work/m1" "$red_work/m2" /run/sshd
    chmod 700 "$d"
    ssh-keygen -q -t ed25519 -N '' -f "$d/host" || skip "ssh-keygen failed"
    ssh-keygen -q -t ed25519 -N '' -f "$d/cliente" || skip "ssh-keygen failed"
    cp "$d/cliente.pub" "$d/autorizadas"
    local port
    for port in $(shuf -i 20000-60000 -n 20); do
        cat >"$d/sshd_config" <<CONF
ListenAddress 127.0.0.1:$port
HostKey $d/host
AuthorizedKeysFile $d/autorizadas
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
StrictModes no
UsePAM no
PidFile none
Subsystem sftp internal-sftp
CONF
        "$sshd" -D -e -f "$d/sshd_config" 2>"$d/sshd.log" &
        red_pids+=($!)
        red_wait 30 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" && break
        kill "${red_pids[-1]}" 2>/dev/null
        unset 'red_pids[-1]'
    done
    [ ${#red_pids[@]} -gt 0 ] || skip "sshd did not start: $(cat "$d/sshd.log")"
    local m
    for m in m1 m2; do
        # Default options, as users mount; -f keeps the daemon ours to stop by PID.
        sshfs -f -p "$port" -o IdentityFile="$d/cliente" -o StrictHostKeyChecking=no \
            -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR \
            "root@127.0.0.1:$red_work/share" "$red_work/$m" 2>"$d/sshfs-$m.log" &
        red_pids+=($!)
        red_mounts+=("$red_work/$m")
        red_wait 100 red_mounted "$red_work/$m" || skip "sshfs did not mount: $(cat "$d/sshfs-$m.log")"
    done
    mnt1=$red_work/m1
    mnt2=$red_work/m2
    servidor=$red_work/share
}

montar_gluster() {
    requisitos_fuse glusterfs
    command -v glusterd >/dev/null || skip "glusterfs-server is not installed"
    # One glusterd per machine: one already running is not ours to use.
    pgrep -x glusterd >/dev/null && skip "a glusterd is already running"
    mkdir -p "$red_work/brick" "$red_work/m1" "$red_work/m2"
    glusterd -N --log-file="$red_work/glusterd.log" >"$red_work/glusterd.out" 2>&1 &
    red_pids+=($!)
    red_wait 100 gluster --mode=script volume list || skip "glusterd did not answer: $(tail -n 3 "$red_work/glusterd.log")"
    # glusterd refuses 127.0.0.1 as a brick's host; another loopback address serves.
    red_gluster="tolvena$$"
    gluster --mode=script volume create "$red_gluster" "127.0.0.2:$red_work/brick" force >"$red_work/gv.log" 2>&1 ||
        { red_gluster=""; skip "gluster volume create failed: $(cat "$red_work/gv.log")"; }
    gluster --mode=script volume start "$red_gluster" >>"$red_work/gv.log" 2>&1 ||
        skip "gluster volume start failed: $(cat "$red_work/gv.log")"
    local m
    for m in m1 m2; do
        mount -t glusterfs "127.0.0.2:/$red_gluster" "$red_work/$m" >>"$red_work/gv.log" 2>&1 ||
            skip "mount -t glusterfs failed: $(cat "$red_work/gv.log")"
        red_mounts+=("$red_work/$m")
        red_wait 100 red_mounted "$red_work/$m" || skip "the GlusterFS client did not mount"
    done
    # The brick and client daemons glusterd started are ours too.
    local p
    for p in $(pgrep -f "$red_gluster"); do red_pids+=("$p"); done
    mnt1=$red_work/m1
    mnt2=$red_work/m2
    servidor=$red_work/brick
}
