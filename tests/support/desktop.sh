# Sourced by the desktop checks: a private X server with, on request, a window manager and a
# notification area; polling; failing with the logs; and, at exit, the end of everything started.
# After sourcing: $desktop_work is a scratch folder removed at exit (a *.log in it is printed when
# the check fails), and a pid added to desktop_started is killed at exit. $patience is how many
# seconds a poll waits (20 unless the check sets it).

desktop_work=$(mktemp -d)
desktop_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
desktop_started=()

desktop_finish() {
    for pid in "${desktop_started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$desktop_work"
}
trap desktop_finish EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$desktop_work"/*.log; do
        [[ -f "$log" ]] || continue
        echo "--- $(basename "$log")" >&2
        cat "$log" >&2
    done
    exit 1
}

# Runs the command every 100 ms until it succeeds, for at most $patience seconds.
eventually() {
    local deadline=$((SECONDS + ${patience:-20}))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# await WHAT COMMAND...: eventually, or fails saying what did not happen.
await() {
    local what=$1
    shift
    eventually "$@" || fail "$what"
}

# start_xvfb [WIDTHxHEIGHT]: an X server on a free display number, answering before this returns.
# -noreset keeps it from resetting when its last client leaves between two steps of a check.
start_xvfb() {
    Xvfb -displayfd 3 -noreset -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$desktop_work/display" \
        >"$desktop_work/xvfb.log" 2>&1 &
    desktop_started+=($!)
    await "Xvfb did not start" test -s "$desktop_work/display"
    export DISPLAY=":$(head -n1 "$desktop_work/display")"
    await "Xvfb does not answer" xdpyinfo
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
}

# start_window_manager: openbox, managing windows before this returns.
start_window_manager() {
    openbox >"$desktop_work/wm.log" 2>&1 &
    desktop_started+=($!)
    await "openbox did not start" eval '[[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1)" == *"window id"* ]]'
}

# start_tray [TRAYER OPTIONS...]: a notification area (trayer).
start_tray() {
    trayer "$@" >"$desktop_work/trayer.log" 2>&1 &
    desktop_started+=($!)
}

# start_accessibility_bus: a session bus of the check's own with the accessibility bus (AT-SPI) on
# it, switched on as a screen reader switches it on; a program started afterwards shows its windows
# there. Both buses end with the session bus.
start_accessibility_bus() {
    mkdir -m 700 "$desktop_work/runtime"
    export XDG_RUNTIME_DIR="$desktop_work/runtime"
    dbus-daemon --session --nofork --print-address=3 3>"$desktop_work/bus" >"$desktop_work/bus.log" 2>&1 &
    desktop_started+=($!)
    await "the session bus did not start" test -s "$desktop_work/bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$desktop_work/bus")
    export DBUS_SESSION_BUS_ADDRESS
    await "the accessibility bus did not start" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true
}

# check_accessible_names PID TITLE [--tab-walk]: the window TITLE of the program PID read through
# the accessibility bus; fails on a control a screen reader cannot name (accessible-names.py).
check_accessible_names() {
    /usr/bin/python3 "$desktop_support/accessible-names.py" "$@" ||
        fail "'$2' has controls a screen reader cannot name or tell apart"
}

# start_program PROGRAM [VAR=value ...]: a copy of the program started in the folder $app (the
# caller's), with the environment's additions, its output in program.log; its process id in
# $program_pid.
program_pid=
start_program() {
    cp "$1" "$app/"
    (cd "$app" && exec env "${@:2}" "./$(basename "$1")") >"$desktop_work/program.log" 2>&1 &
    program_pid=$!
    desktop_started+=("$program_pid")
}
# The largest shown window of the started program with the title, on stdout.
shown_window() {
    local id best= area=0
    for id in $(xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if ((WIDTH * HEIGHT > area)); then
            best=$id
            area=$((WIDTH * HEIGHT))
        fi
    done
    [[ -n $best ]] && echo "$best"
}
has_window() { shown_window "$1" >/dev/null; }
