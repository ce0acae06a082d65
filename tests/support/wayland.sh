# Sourced after desktop.sh by the checks on Wayland compositors: each compositor started headless in
# a session bus of its own, with a writable home and runtime folder under $desktop_work.
# The check re-runs itself under dbus-run-session first: in_session_bus "$@".

in_session_bus() {
    if [[ -z "${TROVENIX_SESSION_BUS:-}" ]]; then
        TROVENIX_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
    fi
}

# A home and runtime folder of the session's own; a display system without an X server so far.
wayland_session() {
    export HOME="$desktop_work/home" XDG_RUNTIME_DIR="$desktop_work/runtime"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM
    export XDG_SESSION_TYPE=wayland
    # XWayland's sockets; present on a desktop, perhaps not in a fresh container.
    mkdir -p /tmp/.X11-unix 2>/dev/null && chmod 1777 /tmp/.X11-unix 2>/dev/null || true
    wayland_socket="trovenix-$$"
}

# The X display of the XWayland the compositor PID started, as "DISPLAY XAUTHORITY" (the second
# empty where it asks for none).
xwayland_of() {
    local server
    server=$(pgrep -P "$1" -x Xwayland | head -n1)
    [[ -n "$server" ]] || return 1
    tr '\0' '\n' <"/proc/$server/cmdline" | awk 'NR == 2 {display = $0} prev == "-auth" {auth = $0}
        {prev = $0} END {if (display ~ /^:/) print display, auth; else exit 1}'
}

# start_kwin: KWin with XWayland on a virtual 1280x800 output. Its installed binary carries file
# capabilities a container refuses, and its own platform plugin goes by the file's name, so a
# copy named kwin_wayland runs. Sets kwin_pid, WAYLAND_DISPLAY's value in wayland_socket and
# x11_display.
start_kwin() {
    mkdir -p "$desktop_work/kwin"
    cp "$(command -v kwin_wayland)" "$desktop_work/kwin/kwin_wayland"
    "$desktop_work/kwin/kwin_wayland" --virtual --xwayland --width 1280 --height 800 \
        --socket "$wayland_socket" >"$desktop_work/kwin.log" 2>&1 &
    kwin_pid=$!
    desktop_started+=("$kwin_pid")
    await "KWin did not start XWayland" xwayland_of "$kwin_pid"
    read -r x11_display _ <<<"$(xwayland_of "$kwin_pid")"
    await "XWayland under KWin does not answer" env DISPLAY="$x11_display" xdpyinfo
}

# kwin_script NAME: runs the KWin script read from standard input and prints what it printed.
kwin_script() {
    local file="$desktop_work/$1.js" id before
    cat >"$file"
    before=$(grep -c '^js: ' "$desktop_work/kwin.log" || true)
    id=$(dbus-send --session --print-reply=literal --dest=org.kde.KWin /Scripting \
        org.kde.kwin.Scripting.loadScript "string:$file" "string:$1-$RANDOM")
    id=${id##* }
    dbus-send --session --print-reply --dest=org.kde.KWin "/$id" org.kde.kwin.Script.run >/dev/null
    dbus-send --session --print-reply --dest=org.kde.KWin "/$id" org.kde.kwin.Script.stop >/dev/null 2>&1 || true
    # What the script prints reaches KWin's log on its way out; the script ends with a last line.
    eventually grep -q "^js: end $1\$" "$desktop_work/kwin.log" || fail "KWin's script $1 printed nothing"
    grep '^js: ' "$desktop_work/kwin.log" | tail -n +"$((before + 1))" | sed -n 's/^js: //p' | { grep -v "^end $1\$" || true; }
}

# kwin_window CAPTION: "x y width height keepAbove" of the window of that caption, as KWin frames it.
kwin_window() {
    kwin_script "window" <<JS | head -n1
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i) {
    var c = clients[i], g = c.frameGeometry;
    if (c.caption == "$1")
        print(g.x + " " + g.y + " " + g.width + " " + g.height + " " + c.keepAbove);
}
print("end window");
JS
}

# kwin_close CAPTION: KWin closes the window of that caption, as its close button would.
kwin_close() {
    kwin_script "close" <<JS >/dev/null
var clients = workspace.clientList();
for (var i = 0; i < clients.length; ++i)
    if (clients[i].caption == "$1")
        clients[i].closeWindow();
print("end close");
JS
}

# start_mutter: mutter headless on a virtual 1280x800 monitor with XWayland. Sets mutter_pid,
# wayland_socket, x11_display and x11_authority.
start_mutter() {
    mutter --headless --wayland --virtual-monitor 1280x800 --wayland-display "$wayland_socket" \
        >"$desktop_work/mutter.log" 2>&1 &
    mutter_pid=$!
    desktop_started+=("$mutter_pid")
    await "mutter did not start XWayland" xwayland_of "$mutter_pid"
    read -r x11_display x11_authority <<<"$(xwayland_of "$mutter_pid")"
    await "XWayland under mutter does not answer" env DISPLAY="$x11_display" XAUTHORITY="$x11_authority" xdpyinfo
}

# write_chooser_settings FILE: two programs to choose from, the window stored at 700,300, 240x200
# for the 1280x800 screen every compositor here has.
write_chooser_settings() {
    printf '[Settings]\r\nStartApplication=1\r\n[Application]\r\nCount=2\r\nName[0]=Jeden\r\nPath[0]=/bin/sleep\r\nName[1]=Dwa\r\nPath[1]=/bin/true\r\n[Window 1280x800]\r\nLeft=700\r\nTop=300\r\nWidth=240\r\nHeight=200\r\n' \
        >"$1"
}

# stored_window FILE: "left top width height" as stored for the 1280x800 screen.
stored_window() {
    awk '/^\[Window 1280x800\]/ {s=1; next} /^\[/ {s=0}
        s && /^Left=/ {l=substr($0,6)} s && /^Top=/ {t=substr($0,5)}
        s && /^Width=/ {w=substr($0,7)} s && /^Height=/ {h=substr($0,8)} END {print l, t, w, h}' "$1" | tr -d '\r'
}
