# Sourced by the desktop checks: a private X server with, on request, a window manager and a
# notification area; polling; failing with the logs; and, at exit, the end of everything started.
# After sourcing: $desktop_work is a scratch folder removed at exit (a *.log in it is printed when
# the check fails), and a pid added to desktop_started is killed at exit. $patience is how many
# seconds a poll waits (20 unless the check sets it).

desktop_work=$(mktemp -d)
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
