#!/usr/bin/env bash
# One window of either program on a private X server under openbox, read through the accessibility
# bus as a screen reader reads it: every control a user acts on has a name that says what it is
# for, a sign such as "+" has a description, and so does every control that Tab reaches, in order.
# usage: accessibility.sh WINDOW CONFIGURATOR LAUNCHER RUN_PTY_RECEIVER [SCREENSHOT_FOLDER]
#   configurator:   the configurator's window, every list and switch on and filled.
#   program-dialog: its program dialog, opened with the list's "+".
#   receiver-check: its receiver check, on a pseudo-terminal receiver.
#   chooser:        the launcher's chooser with three programs.
#   trayless:       the launcher's own window where no notification area is, while it watches.
set -euo pipefail
source "$(dirname "$0")/../support/desktop.sh"
window=$1
configurator=$2
launcher=$3
run_pty=$4
shots=${5:-}

app="$desktop_work/app"
mkdir "$app"
crlf() { printf '%s\r\n' "$@"; }

start_xvfb
start_window_manager
start_accessibility_bus

# check TITLE: the window shown, given the keyboard, read, and its Tab order walked.
check() {
    await "no window '$1'" has_window "$1"
    local id
    id=$(shown_window "$1")
    xdotool windowactivate --sync "$id"
    sleep 0.5
    [[ -z $shots ]] || import -window root "$shots/accessibility-$window.png"
    check_accessible_names "$program_pid" "$1" --tab-walk
}

case $window in
configurator | program-dialog)
    # A stored port the system does not list is kept and shown: the port list shows an item.
    crlf "[Settings]" "RS232Connect=1" "RS232Port=/dev/ttyUSB7" "RS232BaudRate=4800" "SendBefore=1" \
        "StartApplication=1" "SendAfter=1" "[SendBefore]" "Count=1" "Command[0]=AT+ON" "[Application]" "Count=1" \
        "Name[0]=Mapa" "Path[0]=/bin/true" "Parameters[0]=" "[SendAfter]" "Count=1" "Command[0]=AT+OFF" \
        >"$app/Trovenix.ini"
    start_program "$configurator"
    if [[ $window == configurator ]]; then
        check 'Trovenix - Konfigurator'
    else
        await "the configurator's window did not appear" has_window 'Trovenix - Konfigurator'
        main=$(shown_window 'Trovenix - Konfigurator')
        xdotool windowactivate --sync "$main"
        xdotool mousemove --window "$main" 382 176 click 1 # ApplicationAdd
        check 'Wybierz aplikację'
    fi
    ;;
receiver-check)
    mkdir "$desktop_work/receiver"
    "$run_pty" "$desktop_work/receiver" >"$desktop_work/receiver.log" 2>&1 &
    desktop_started+=($!)
    await "the receiver did not start" test -s "$desktop_work/receiver/port"
    crlf "[Settings]" "RS232Connect=1" "RS232Port=$(cat "$desktop_work/receiver/port")" "CR=1" "LF=1" \
        "SendBefore=1" "[SendBefore]" "Count=1" 'Command[0]=$PMTK101' >"$app/Trovenix.ini"
    start_program "$configurator"
    await "the configurator's window did not appear" has_window 'Trovenix - Konfigurator'
    main=$(shown_window 'Trovenix - Konfigurator')
    xdotool windowactivate --sync "$main"
    xdotool mousemove --window "$main" 310 283 click 1 # CheckReceiver
    check 'Sprawdzanie odbiornika GPS'
    ;;
chooser)
    crlf "[Settings]" "StartApplication=1" "[Application]" "Count=3" "Name[0]=Nawigacja" "Path[0]=/bin/true" \
        "Name[1]=Mapa" "Path[1]=/bin/true" "Name[2]=Radio" "Path[2]=/bin/true" >"$app/Trovenix.ini"
    start_program "$launcher"
    check Trovenix
    ;;
trayless)
    # One program is started at once and watched; with no notification area the launcher shows
    # its own window after a short grace period.
    cp /bin/sleep "$app/mapa"
    crlf "[Settings]" "StartApplication=1" "Interval=1" "[Application]" "Count=1" "Name[0]=Mapa" \
        "Path[0]=$app/mapa" "Parameters[0]=60" >"$app/Trovenix.ini"
    start_program "$launcher"
    await "the program was not started" pgrep -f "^$app/mapa"
    desktop_started+=($(pgrep -f "^$app/mapa"))
    check Trovenix
    ;;
*)
    fail "unknown window $window"
    ;;
esac
echo "PASS: $window"
