#!/usr/bin/env bash
# The real launcher on mutter, started headless with XWayland, as a GNOME session sets the
# environment. The launcher takes the X display: the chooser's outer frame stands at its stored
# place and size, above other windows; moved through mutter and closed by mutter, it stores where it
# was.
# Usage: wayland-mutter.sh PATH/TO/Trovenix
set -euo pipefail
source "$(dirname "$0")/../support/desktop.sh"
source "$(dirname "$0")/../support/wayland.sh"
in_session_bus "$@"

launcher=$1
work=$desktop_work

wayland_session
start_mutter
export WAYLAND_DISPLAY=$wayland_socket DISPLAY=$x11_display XAUTHORITY=$x11_authority

mkdir "$work/app"
cp "$launcher" "$work/app/Trovenix"
settings="$work/app/Trovenix.ini"
write_chooser_settings "$settings"
stored_geometry() { stored_window "$settings"; }
(cd "$work/app" && exec ./Trovenix) >>"$work/launcher.log" 2>&1 &
launcher_pid=$!
desktop_started+=("$launcher_pid")
launcher_gone() { ! kill -0 "$launcher_pid" 2>/dev/null; }

chooser() { xdotool search --onlyvisible --name '^Trovenix$' 2>/dev/null | head -n1; }
# The outer frame: the client area's place on the root window grown by the frame mutter tells.
outer_geometry() {
    local id=$1 x y w h extents left right top bottom
    read -r x y w h <<<"$(xwininfo -id "$id" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
                             /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}')"
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
    read -r left right top bottom <<<"${extents:-0 0 0 0}"
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
await "the chooser was not shown on mutter's XWayland" eval '[[ -n "$(chooser)" ]]'
main=$(chooser)
await "on mutter the chooser's outer frame is $(outer_geometry "$main"), not 700 300 240 200" \
    eval '[[ "$(outer_geometry "$main")" == "700 300 240 200" ]]'
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the chooser is not kept above on mutter"

# mutter moves the window as a pager asks it to, then closes it as its close button would.
moved() {
    wmctrl -i -r "$main" -e 1,400,250,-1,-1
    [[ "$(outer_geometry "$main")" == "400 250 240 200" ]]
}
await "mutter did not move the chooser: $(outer_geometry "$main")" moved
wmctrl -i -c "$main"
await "the launcher did not end when mutter closed its window" launcher_gone
[[ "$(stored_geometry)" == "400 250 240 200" ]] || fail "stored $(stored_geometry), not 400 250 240 200"
echo "PASS"
