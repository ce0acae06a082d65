#!/usr/bin/env bash
# The real launcher on a real X server (Xvfb) with a notification area (trayer) that appears only
# after the launcher has started. In chooser mode: the tray icon shows, a click hides the window,
# the next shows it, a double-click hides it once; "Zakończ" in the tray menu ends the launcher and
# the settings file holds the window's outer geometry; the next run puts the window back there, and
# the balloon for a receiver's "OK" points at the icon.
# With --window-manager the same runs under openbox, so the outer geometry includes a real frame,
# and then: the chooser is a normal always-on-top window of the launcher's class that openbox
# lists for its taskbar; a box shown before the chooser keeps the stored geometry; and the balloon
# after a receiver's "OK" to the switch-off commands is drawn during the pause that follows it.
# Usage: xvfb-tray.sh [--window-manager] PATH/TO/Trovenix [screenshot.png]
set -euo pipefail
source "$(dirname "$0")/../support/desktop.sh"

window_manager=
if [[ "${1:-}" == --window-manager ]]; then
    window_manager=openbox
    shift
fi
launcher=$1
screenshot=${2:-}
work=$desktop_work

start_xvfb
unset DBUS_SESSION_BUS_ADDRESS
if [[ -n "$window_manager" ]]; then
    start_window_manager
fi

mkdir "$work/app"
cp "$launcher" "$work/app/Trovenix"
printf '[Settings]\r\nStartApplication=1\r\n[Application]\r\nCount=2\r\nName[0]=Jeden\r\nPath[0]=/bin/sleep\r\nName[1]=Dwa\r\nPath[1]=/bin/true\r\n' \
    >"$work/app/Trovenix.ini"

launcher_pid=
start_launcher() {
    (cd "$work/app" && exec ./Trovenix) >>"$work/launcher.log" 2>&1 &
    launcher_pid=$!
    desktop_started+=("$launcher_pid")
}

# The launcher's window: its biggest top-level window.
main_window() {
    local best= area=0 w h id
    for id in $(xdotool search --pid "$launcher_pid" --name '^Trovenix$' 2>/dev/null); do
        w=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $2}')
        h=$(xwininfo -id "$id" | awk '/^ *Height:/ {print $2}')
        if ((w * h > area)); then
            best=$id
            area=$((w * h))
        fi
    done
    echo "$best"
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
hidden() { ! viewable "$1"; }
# Client geometry "x y w h" as the X server sees it.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                             /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}
# Outer geometry "x y w h": the client grown by the frame the window manager reports.
outer_geometry() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | grep -o '= [0-9, ]*$' | tr -d ' =' || true)
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    read -r x y w h <<<"$(client_geometry "$1")"
    echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}
tray_icon() {
    local panel
    panel=$(xdotool search --name '^panel$' 2>/dev/null | head -n1)
    [[ -n "$panel" ]] || return 0
    xwininfo -tree -id "$panel" | grep -o '0x[0-9a-f]* "Trovenix"' | head -n1 | cut -d' ' -f1
}
has_tray_icon() { [[ -n "$(tray_icon)" ]]; }
# Two clicks closer than the double-click interval are one double-click: a user clicking twice
# leaves more time between them.
click_icon() {
    sleep 0.6
    xdotool mousemove --window "$(tray_icon)" 8 8 click "$@"
}
# The menu: a shown window of ours, wide and one item high.
menu_window() {
    local id w h
    for id in $(xdotool search --pid "$launcher_pid" --onlyvisible --name '^Trovenix$' 2>/dev/null); do
        w=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $2}')
        h=$(xwininfo -id "$id" | awk '/^ *Height:/ {print $2}')
        if ((h < 40 && w > 2 * h)); then
            echo "$id"
        fi
    done | tail -n1
}
has_menu() { [[ -n "$(menu_window)" ]]; }
# The balloon: a shown window of ours that no window manager frames, bigger than the icon, with a
# corner within 40 pixels of the docked icon.
balloon_window() {
    local icon ix iy id x y w h
    icon=$(tray_icon)
    [[ -n "$icon" ]] || return 1
    read -r ix iy _ <<<"$(client_geometry "$icon")"
    for id in $(xdotool search --pid "$launcher_pid" --onlyvisible --name '^Trovenix$' 2>/dev/null); do
        xwininfo -id "$id" | grep -q 'Override Redirect State: yes' || continue
        read -r x y w h <<<"$(client_geometry "$id")"
        if ((w > 40 && x + w > ix - 40 && y + h > iy - 40)); then
            echo "$id"
            return 0
        fi
    done
    return 1
}
balloon_by_icon() { balloon_window >/dev/null; }
running() { kill -0 "$launcher_pid" 2>/dev/null; }
ended() { ! running; }
end_from_menu() {
    click_icon 3
    await "the tray menu did not open" has_menu
    xdotool mousemove --window "$(menu_window)" 30 10 click 1
    await "Zakończ did not end the launcher" ended
    wait "$launcher_pid" || fail "the launcher exited with $?"
}
stored_geometry() {
    tr -d '\r' <"$work/app/Trovenix.ini" | awk '/^\[Window 1024x768\]$/ {s=1; next} /^\[/ {s=0}
        s && /^Left=/ {l=substr($0,6)} s && /^Top=/ {t=substr($0,5)}
        s && /^Width=/ {w=substr($0,7)} s && /^Height=/ {h=substr($0,8)} END {print l, t, w, h}'
}

# First run: the panel comes after the launcher, as when both start with the session.
start_launcher
await "the chooser was not shown" eval '[[ -n "$(main_window)" ]] && viewable "$(main_window)"'
main=$(main_window)
start_tray --edge bottom --align right --widthtype request --height 24 --SetDockType true \
    --transparent false --tint 0x404040
await "the tray icon did not appear once the notification area was there" has_tray_icon

click_icon 1
await "a click did not hide the window" hidden "$main"
click_icon 1
await "a second click did not show the window" viewable "$main"
click_icon --repeat 2 --delay 100 1
await "a double-click did not hide the window" hidden "$main"
sleep 1
hidden "$main" || fail "a double-click hid and showed the window again"
click_icon 1
await "the window did not come back" viewable "$main"

await "first start: outer $(outer_geometry "$main"), not 0 0 240 200" eval '[[ "$(outer_geometry "$main")" == "0 0 240 200" ]]'
xdotool windowmove "$main" 300 200 windowsize "$main" 280 260
await "the window did not move" eval '[[ "$(client_geometry "$main")" == "300 200 280 260" ]]'
outer=$(outer_geometry "$main")
[[ -n "$screenshot" ]] && import -window root "$screenshot"
end_from_menu
[[ "$(stored_geometry)" == "$outer" ]] || fail "stored $(stored_geometry), the window was $outer"

# Second run: the window comes back where it was, with its size, frame and all. A receiver on a
# pseudo-terminal answers "OK", and its balloon points at the icon that is docked by then.
cat >"$work/receiver.py" <<'PY'
import os, sys, time
master, slave = os.openpty()
name = os.ttyname(slave)
os.close(slave)
with open(sys.argv[1], "w") as out:
    out.write(name)
while True:
    try:
        os.read(master, 1024)
    except OSError:  # nobody has the line open
        time.sleep(0.05)
        continue
    os.write(master, b"OK\r\n")
PY
python3 "$work/receiver.py" "$work/pty" >"$work/receiver.log" 2>&1 &
desktop_started+=($!)
await "the receiver's line was not made" test -s "$work/pty"
sed -i "s|^StartApplication=1\r\$|StartApplication=1\r\nRS232Connect=1\r\nRS232Port=$(cat "$work/pty")\r\nSendBefore=1\r|" \
    "$work/app/Trovenix.ini"
printf '[SendBefore]\r\nCount=1\r\nCommand[0]=$PON\r\n' >>"$work/app/Trovenix.ini"
start_launcher
await "the chooser was not shown again" eval '[[ -n "$(main_window)" ]] && viewable "$(main_window)"'
main=$(main_window)
await "the window drifted: $(client_geometry "$main")" eval '[[ "$(client_geometry "$main")" == "300 200 280 260" ]]'
await "the tray icon did not appear" has_tray_icon
await "no balloon by the tray icon" balloon_by_icon
end_from_menu
[[ "$(stored_geometry)" == "$outer" ]] || fail "second run stored $(stored_geometry), expected $outer"

if [[ -z "$window_manager" ]]; then
    echo "PASS: tray icon, clicks, menu and geometry under Xvfb"
    exit 0
fi

set_setting() {
    sed -i "s|^$1=[^\r]*\r\$|$1=$2\r|" "$work/app/Trovenix.ini"
}

# Third run: the port cannot be opened, and its box comes before the chooser is shown. The chooser
# still comes where it was stored, and its identity is that of a normal window of the launcher.
set_setting RS232Port /dev/trovenix-no-such-port
start_launcher
await "no box for the port" eval '[[ -n "$(xdotool search --pid "$launcher_pid" --onlyvisible --name "^Trovenix\$")" ]]'
box=$(xdotool search --pid "$launcher_pid" --onlyvisible --name '^Trovenix$' | head -n1)
sleep 0.5
xdotool windowactivate --sync "$box" key Return
await "the chooser was not shown after the box" eval '[[ -n "$(main_window)" ]] && viewable "$(main_window)"'
main=$(main_window)
await "after the box: outer $(outer_geometry "$main"), not $outer" eval '[[ "$(outer_geometry "$main")" == "$outer" ]]'
xprop -id "$main" WM_CLASS | grep -qF '"Trovenix", "Trovenix"' || fail "class: $(xprop -id "$main" WM_CLASS)"
xprop -id "$main" _NET_WM_WINDOW_TYPE | grep -qF '_NET_WM_WINDOW_TYPE_NORMAL' ||
    fail "type: $(xprop -id "$main" _NET_WM_WINDOW_TYPE)"
xprop -id "$main" _NET_WM_STATE | grep -qF '_NET_WM_STATE_ABOVE' || fail "state: $(xprop -id "$main" _NET_WM_STATE)"
# grep reads the whole listing: stopping at the first match would end xprop with SIGPIPE midway.
xprop -id "$main" _NET_WM_ICON | grep 'Icon (' >/dev/null || fail "the chooser has no icon of its own"
printf -v listed '0x%x' "$main"
xprop -root _NET_CLIENT_LIST | grep -qiE "${listed}(,|\$)" || fail "openbox does not list the chooser: $(xprop -root _NET_CLIENT_LIST)"
end_from_menu
[[ "$(stored_geometry)" == "$outer" ]] || fail "after a box stored $(stored_geometry), expected $outer"

# Fourth run, tray-only: "Zakończ" sends the switch-off commands, the receiver answers "OK", and
# the balloon saying so is drawn while the launcher pauses before it ends.
set_setting RS232Port "$(cat "$work/pty")"
set_setting StartApplication 0
set_setting SendBefore "0\r\nSendAfter=1"
printf '[SendAfter]\r\nCount=1\r\nCommand[0]=$POFF\r\n' >>"$work/app/Trovenix.ini"
start_launcher
await "the tray icon did not appear in tray-only mode" has_tray_icon
click_icon 3
await "the tray menu did not open" has_menu
xdotool mousemove --window "$(menu_window)" 30 10 click 1
await "no balloon after the switch-off" balloon_by_icon
balloon=$(balloon_window)
sleep 1
running || fail "the launcher ended before the balloon's pause was over"
read -r x y w h <<<"$(client_geometry "$balloon")"
import -window root -crop "${w}x${h}+${x}+${y}" "$work/balloon.png"
colours=$(convert "$work/balloon.png" -format %k info:)
((colours >= 8)) || fail "the balloon was not drawn during the pause: $colours colours"
[[ -n "$screenshot" ]] && import -window root "${screenshot%.png}-balloon.png"
await "the launcher did not end after the pause" ended
wait "$launcher_pid" || fail "the launcher exited with $?"

echo "PASS: tray icon, clicks, menu, geometry, identity and balloons under Xvfb and openbox"
