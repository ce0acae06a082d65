#!/usr/bin/env bash
# The real launcher and configurator on KWin, started headless with XWayland, as a Plasma session
# sets the environment. The launcher takes the X display: the chooser stands at its stored place and
# size and stays above other windows; moved and sized through KWin and closed by KWin, it stores
# where it was. With no X display it runs on Wayland: the chooser has its stored size, and a close
# after KWin moved it keeps the stored place, which the launcher cannot know there. The configurator
# is shown whole.
# Usage: wayland-kwin.sh PATH/TO/Trovenix PATH/TO/configurator
set -euo pipefail
source "$(dirname "$0")/../support/desktop.sh"
source "$(dirname "$0")/../support/wayland.sh"
in_session_bus "$@"

launcher=$1
configurator=$2
work=$desktop_work

wayland_session
start_kwin
export WAYLAND_DISPLAY=$wayland_socket DISPLAY=$x11_display

mkdir "$work/app"
cp "$launcher" "$work/app/Trovenix"
cp "$configurator" "$work/app/Trovenix - Konfigurator"
settings="$work/app/Trovenix.ini"
store() { write_chooser_settings "$settings"; }
stored_geometry() { stored_window "$settings"; }
launcher_pid=
start_launcher() {
    (cd "$work/app" && exec "$@" ./Trovenix) >>"$work/launcher.log" 2>&1 &
    launcher_pid=$!
    desktop_started+=("$launcher_pid")
}
launcher_gone() { ! kill -0 "$launcher_pid" 2>/dev/null; }
chooser_is() { [[ "$(kwin_window Trovenix)" == $1 ]]; }
# KWin moves and sizes the window, once the window takes a size.
kwin_place() {
    kwin_script "place" <<JS >/dev/null
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i)
    if (clients[i].caption == "Trovenix")
        clients[i].frameGeometry = {x: $1, y: $2, width: $3, height: $4};
print("end place");
JS
    chooser_is "$1 $2 $3 $4 *"
}

# The session as Plasma sets it: the launcher on XWayland.
store
start_launcher
await "on KWin's XWayland the chooser is $(kwin_window Trovenix), not at 700 300 240 200, above" \
    chooser_is "700 300 240 200 true"
xdotool search --name '^Trovenix$' >/dev/null || fail "the launcher did not take the X display"
await "KWin could not move and size the chooser: $(kwin_window Trovenix)" kwin_place 500 250 260 220
kwin_close Trovenix
await "the launcher did not end when KWin closed its window" launcher_gone
[[ "$(stored_geometry)" == "500 250 260 220" ]] || fail "XWayland: stored $(stored_geometry), not 500 250 260 220"

# The user's choice wins: Wayland itself, which keeps the window's place from the program.
store
start_launcher env QT_QPA_PLATFORM=wayland
await "on Wayland the chooser is $(kwin_window Trovenix), not 240 by 200" chooser_is "* * 240 200 *"
if xdotool search --name '^Trovenix$' >/dev/null 2>&1; then
    fail "the launcher took the X display though the user chose Wayland"
fi
await "KWin could not move and size the chooser: $(kwin_window Trovenix)" kwin_place 100 120 260 220
kwin_close Trovenix
await "the launcher did not end when KWin closed its window" launcher_gone
[[ "$(stored_geometry)" == "700 300 260 220" ]] || fail "Wayland: stored $(stored_geometry), not 700 300 260 220"

# The configurator, on whatever Qt picks, is shown whole.
(cd "$work/app" && exec "./Trovenix - Konfigurator") >>"$work/configurator.log" 2>&1 &
desktop_started+=($!)
configurator_window() { kwin_window "Trovenix - Konfigurator"; }
await "the configurator was not shown" eval '[[ -n "$(configurator_window)" ]]'
read -r x y width height _ <<<"$(configurator_window)"
((x >= 0 && y >= 0 && x + width <= 1280 && y + height <= 800 && width > 300 && height > 200)) \
    || fail "the configurator is at $x $y $width $height, not whole on the 1280x800 screen"
echo "PASS"
