#!/usr/bin/env bash
# Five launchers started together on a bare X display (no window manager, no notification area, no
# session bus, dbus-launch installed), each watching a program that ends at once. Prints, per
# round, how late each launcher ended after the poll that should end it (the 5 s pause after the
# start and a 1 s period): a launcher held up at start-up ends late by as much.
#
#   bench/bare-x.sh BIN ROUNDS
set -euo pipefail
bin=$1
rounds=${2:-6}
work=$(mktemp -d /tmp/trovenix-bare-x.XXXXXX)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
command -v dbus-launch >/dev/null || { echo "bare-x: no dbus-launch (dbus-x11)" >&2; exit 1; }

expected=6.0
echo "round latest-end-s launchers-late>0.5s"
for ((round = 1; round <= rounds; round++)); do
    exec {xvfb_fd}< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "$!")
    read -r -u "$xvfb_fd" xvfb_pid
    read -r -u "$xvfb_fd" display
    pids=()
    for i in 1 2 3 4 5; do
        mkdir -p "$work/$i"
        cp "$bin/Trovenix" "$work/$i/"
        printf '[Settings]\r\nStartApplication=1\r\nInterval=-5\r\n[Application]\r\nCount=1\r\nName[0]=Mapa\r\nPath[0]=/bin/true\r\n' \
            >"$work/$i/Trovenix.ini"
        (
            start=$(date +%s.%N)
            env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR DISPLAY=":$display" "$work/$i/Trovenix" >/dev/null 2>&1
            echo "$(date +%s.%N) - $start" | bc >"$work/$i/took"
        ) &
        pids+=($!)
    done
    wait "${pids[@]}"
    cat "$work"/*/took | awk -v r="$round" -v e="$expected" '
        { if ($1 > m) m = $1; if ($1 - e > 0.5) late++ }
        END { printf "%d %.2f %d\n", r, m, late }'
    # The display's bus ends with its display.
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
