#!/usr/bin/env bash
# The real launcher and configurator on sway, a tiling compositor, started headless with a bar
# that hosts StatusNotifierItems. sway will not run as root, so a root check runs itself again as an
# unprivileged user it creates. The chooser floats at its stored size on XWayland (what the launcher
# takes) and on Wayland, and a close through sway stores that size; the tray icon is registered with
# the bar; the configurator floats whole.
# Usage: wayland-sway.sh PATH/TO/Trovenix PATH/TO/configurator [screenshot-folder]
set -euo pipefail
user=trovenix-wayland
if ((EUID == 0)); then
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"' EXIT
    mkdir "$copy/desktop" "$copy/support" "$copy/shots"
    cp "$1" "$copy/Trovenix"
    cp "$2" "$copy/configurator"
    cp "$0" "$copy/desktop/"
    cp "$(dirname "$0")/../support/desktop.sh" "$(dirname "$0")/../support/wayland.sh" "$copy/support/"
    chmod -R a+rX "$copy"
    chown "$user" "$copy/shots"
    status=0
    setpriv --reuid="$user" --regid="$user" --clear-groups env -u XAUTHORITY HOME=/ \
        bash "$copy/desktop/$(basename "$0")" "$copy/Trovenix" "$copy/configurator" "$copy/shots" || status=$?
    if [[ -n "${3:-}" ]]; then
        mkdir -p "$3"
        cp "$copy"/shots/*.png "$3/" 2>/dev/null || true
    fi
    exit "$status"
fi
source "$(dirname "$0")/../support/desktop.sh"
source "$(dirname "$0")/../support/wayland.sh"
in_session_bus "$@"

launcher=$1
configurator=$2
screenshots=${3:-}
work=$desktop_work

wayland_session
cat >"$work/sway.config" <<CONFIG
output HEADLESS-1 resolution 1280x800
bar {
    tray_output *
}
CONFIG
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
desktop_started+=($!)
await "sway did not start" eval 'ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock'
export SWAYSOCK
SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
await "sway does not answer" swaymsg -t get_version
WAYLAND_DISPLAY=$(swaymsg -t get_outputs >/dev/null && ls "$XDG_RUNTIME_DIR" | grep -E '^wayland-[0-9]+$' | head -n1)
export WAYLAND_DISPLAY

mkdir "$work/app"
cp "$launcher" "$work/app/Trovenix"
cp "$configurator" "$work/app/Trovenix - Konfigurator"
settings="$work/app/Trovenix.ini"
store() { write_chooser_settings "$settings"; }
stored_size() { stored_window "$settings" | cut -d" " -f3-; }
# sway starts what it runs with its own environment: its displays, Wayland's and XWayland's.
run_in_sway() { swaymsg exec "cd '$work/app' && exec $1 >>'$work/app.log' 2>&1" >/dev/null; }
launcher_gone() { ! pgrep -u "$EUID" -x Trovenix >/dev/null; }
# "floating|tiled WIDTH HEIGHT SHELL" of the window of that title, its content as sway lays it out.
sway_window() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node, floating):
    if node.get("name") == sys.argv[1] and node.get("pid"):
        r = node["window_rect"]
        print("floating" if floating else "tiled", r["width"], r["height"], node.get("shell"))
    for child in node.get("nodes", []):
        walk(child, floating)
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(json.load(sys.stdin), False)' "$1" | head -n1
}
chooser_is() { [[ "$(sway_window Trovenix)" == $1 ]]; }
screenshot() {
    [[ -n "$screenshots" ]] || return 0
    grim "$screenshots/$1.png"
}
registered_items() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems
}

# As the session is: the launcher takes XWayland; its chooser floats, its icon is in the bar.
store
run_in_sway ./Trovenix
await "on sway the chooser is $(sway_window Trovenix), not floating at 240 by 200 on XWayland" \
    chooser_is "floating 240 200 xwayland"
await "the tray icon was not registered with the bar" eval 'registered_items | grep -q "string \"[:/]"'
sleep 1
screenshot xwayland
swaymsg '[title="^Trovenix$"] kill' >/dev/null
await "the launcher did not end when sway closed its window" launcher_gone
[[ "$(stored_size)" == "240 200" ]] || fail "XWayland: stored size $(stored_size), not 240 200"

# Wayland itself, as the user may choose.
store
run_in_sway "env QT_QPA_PLATFORM=wayland ./Trovenix"
await "on sway the chooser is $(sway_window Trovenix), not floating at 240 by 200 on Wayland" \
    chooser_is "floating 240 200 xdg_shell"
sleep 1
screenshot wayland
swaymsg '[title="^Trovenix$"] kill' >/dev/null
await "the launcher did not end when sway closed its window" launcher_gone
[[ "$(stored_size)" == "240 200" ]] || fail "Wayland: stored size $(stored_size), not 240 200"

# The configurator, fixed in size, floats whole.
run_in_sway "'./Trovenix - Konfigurator'"
await "the configurator was not shown floating: $(sway_window 'Trovenix - Konfigurator')" \
    eval '[[ "$(sway_window "Trovenix - Konfigurator")" == floating* ]]'
sleep 1
screenshot configurator
echo "PASS"
