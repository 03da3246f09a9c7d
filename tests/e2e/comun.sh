# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that start the built program: a work folder that goes when the script ends,
# with the programs it started (ended by the signal in $final_signal, TERM unless set); a failure that
# shows what the program wrote; waiting; a private X server, with no session bus.

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    local status=$?
    set +e
    for pid in $app_pid $xvfb_pid; do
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

# Starts Xvfb with the options in "$@" and gives the programs started next its display and a runtime
# folder of their own. Xvfb picks a free display itself and writes its number to the descriptor.
start_x() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 100 grep -q '[0-9]' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
    mkdir "$work/runtime"
    chmod 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
    # No session bus: without one, the programs would autolaunch one from the X display, which
    # outlives the script and fills the runtime folder.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/sin-bus"
}
