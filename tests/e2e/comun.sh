# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that start the built program: a work folder that goes when the script ends,
# with the programs it started (the program, those in $other_pids, the X server; ended by the signal
# in $final_signal, TERM unless set); a failure that shows what the program wrote; waiting; a private
# X server with a session bus.

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
other_pids=""
cleanup() {
    local status=$?
    set +e
    for pid in $app_pid $other_pids $xvfb_pid; do
        kill -s "${final_signal:-TERM}" "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 2' INT TERM

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/tolvena.log" ] && sed 's/^/  tolvena: /' "$work/tolvena.log" >&2
    [ -f "$work/run/IP_Data.dat" ] && sed 's/^/  IP_Data.dat: /' "$work/run/IP_Data.dat" >&2
    exit 1
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
    local tries=$1
    shift
    while ! "$@" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Starts Xvfb with the options in "$@" and gives the programs started next its display, a runtime
# folder and a session bus of their own. Xvfb picks a free display itself and writes its number to
# the descriptor. -noreset: a server that resets when its last client leaves (a look with xdotool
# before the program is up) refuses the program's connection while it does, which a loaded machine
# makes likely.
start_x() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset "$@" 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 100 grep -q '[0-9]' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
    mkdir "$work/runtime"
    chmod 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
    start_bus
}

# Gives the programs started next a session bus of their own, its runtime folder apart from theirs.
# Without one, libdbus would start a bus for them on the X display (with dbus-x11 installed), which
# outlives the test and puts its folder in their runtime folder. Where there is no bus daemon, none
# can be started for them either.
start_bus() {
    command -v dbus-daemon >/dev/null || return 0
    mkdir -m 700 "$work/bus"
    XDG_RUNTIME_DIR="$work/bus" dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus/socket" \
        --print-address=3 3>"$work/bus/address" 2>"$work/bus.log" &
    other_pids="$other_pids $!"
    wait_for 100 test -s "$work/bus/address" || fail "the session bus did not start: $(cat "$work/bus.log")"
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus/address")
    export DBUS_SESSION_BUS_ADDRESS
}
