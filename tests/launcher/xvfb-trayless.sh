#!/usr/bin/env bash
# The real launcher under openbox with no notification area, in tray-only and watching modes: after
# a short grace period it shows a small window of its own with the tray's two actions. In watching
# mode its "Zakończ" ends the launcher; in tray-only mode a notification area started later takes
# the icon and the window goes away.
# Usage: xvfb-trayless.sh PATH/TO/Trovenix [screenshot-folder]
set -euo pipefail
source "$(dirname "$0")/../support/desktop.sh"

launcher=$1
screenshots=${2:-}
work=$desktop_work

start_xvfb
unset DBUS_SESSION_BUS_ADDRESS
start_window_manager

mkdir "$work/app"
cp "$launcher" "$work/app/Trovenix"

launcher_pid=
start_launcher() {
    (cd "$work/app" && exec ./Trovenix) >>"$work/launcher.log" 2>&1 &
    launcher_pid=$!
    desktop_started+=("$launcher_pid")
}
# The launcher's shown window, if any; the docked tray icon, a small window of the same name, is not.
shown_window() {
    local id width
    for id in $(xdotool search --onlyvisible --pid "$launcher_pid" --name '^Trovenix$' 2>/dev/null); do
        width=$(xwininfo -id "$id" | awk '/^ *Width:/ {print $2}')
        if ((width > 100)); then
            echo "$id"
            return 0
        fi
    done
    return 1
}
has_shown_window() { [[ -n "$(shown_window)" ]]; }
no_shown_window() { ! has_shown_window; }
launcher_gone() { ! kill -0 "$launcher_pid" 2>/dev/null; }
has_tray_icon() {
    local panel
    panel=$(xdotool search --name '^panel$' 2>/dev/null | head -n1)
    [[ -n "$panel" ]] && xwininfo -tree -id "$panel" | grep -q '"Trovenix"'
}
screenshot() {
    [[ -n "$screenshots" ]] || return 0
    mkdir -p "$screenshots"
    import -window root "$screenshots/$1.png"
}

# Watching: the program runs on; the window appears after the grace period, not at once.
printf '[Settings]\r\nStartApplication=1\r\nInterval=1\r\n[Application]\r\nCount=1\r\nName[0]=Mapa\r\nPath[0]=/bin/sleep\r\nParameters[0]=120\r\n' \
    >"$work/app/Trovenix.ini"
start_launcher
sleep 1
no_shown_window || fail "the window showed before the grace period"
await "watching without a tray: no window of its own" has_shown_window
sleep 0.5
screenshot watching
xdotool windowactivate --sync "$(shown_window)" key --clearmodifiers Tab space
await "its \"Zakończ\" did not end the launcher" launcher_gone

# Tray only: the window, then a notification area appears and takes the icon.
printf '[Settings]\r\nStartApplication=0\r\n' >"$work/app/Trovenix.ini"
start_launcher
await "tray-only without a tray: no window of its own" has_shown_window
sleep 0.5
screenshot tray-only
start_tray --edge bottom --align right --widthtype request --height 24 --SetDockType true \
    --transparent false --tint 0x404040
await "the tray icon did not appear once the notification area was there" has_tray_icon
await "the window stayed once the icon docked" no_shown_window
screenshot docked
kill "$launcher_pid"
echo "PASS"
