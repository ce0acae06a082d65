#!/usr/bin/env bash
# Drives the configurator on a private X server as a user would, then checks the settings file.
# usage: desktop-session.sh command|programs|escape|paste|check|insert|switch-off|no-port CONFIGURATOR WRITE_PE_FIXTURE
#        RUN_PTY_RECEIVER
#        [SCREENSHOT_FOLDER]
#   command:  type a command into the first list, Enter, OK.
#   programs: three programs stored (one a Windows executable with an icon), a fourth added through
#             the dialog, OK.
#   escape:   under a window manager, open the Port list and then the BaudRate list, each closed
#             with Escape; a second Escape ends the program and the file is untouched.
#   paste:    two lines pasted from the clipboard into the first command box, Enter, OK.
#   check:    under a window manager, the receiver check on a pseudo-terminal receiver, opened and
#             closed once by mouse and once by keyboard, a command typed in each; Escape then ends
#             the program and the file is untouched.
#   insert:   under a window manager on a Polish desktop, a known receiver's command inserted into
#             the first list from its "Wstaw…" menu by mouse, two into the second by keyboard (Alt+W
#             in the text box, then Tab to its button and Space), a checksum put right from the
#             list's menu key; OK asks about a command that cannot be read: Escape keeps the window,
#             "Tak" saves.
#   no-port:  under a window manager on a Polish desktop, in a fresh folder with no port chosen, the
#             receiver check opened: it says so and opens nothing; Escape twice ends the program and
#             no settings file is written.
set -euo pipefail
source "$(dirname "$0")/../support/desktop.sh"
scenario=$1
configurator=$2
write_pe=$3
run_pty=$4
shots=${5:-}

patience=10
work=$desktop_work
app="$work/app"
mkdir "$app"

window_named() {
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [[ -n $found ]]
}

shot() {
    [[ -z $shots ]] || import -window root "$shots/configurator-$scenario-$1.png"
}

start_xvfb
if [[ $scenario == escape || $scenario == check || $scenario == insert || $scenario == switch-off
    || $scenario == no-port ]]; then
    start_window_manager
fi

crlf() { printf '%s\r\n' "$@"; }

cp "$configurator" "$app/"
if [[ $scenario == programs ]]; then
    "$write_pe" "$app/nawigacja.exe" "#1e90ff"
    "$write_pe" "$app/mapa.exe" "#228b22"
    printf '#!/bin/sh\nexit 0\n' >"$app/skrypt"
    chmod +x "$app/skrypt"
    crlf "[Settings]" "StartApplication=1" "[Application]" "Count=3" \
        "Name[0]=Nawigacja" "Path[0]=$app/nawigacja.exe" "Parameters[0]=-f" \
        "Name[1]=Skrypt" "Path[1]=$app/skrypt" "Parameters[1]=" \
        "Name[2]=Stary" "Path[2]=$app/usuniety.exe" "Parameters[2]=" >"$app/Trovenix.ini"
fi
if [[ $scenario == escape ]]; then
    crlf "[Settings]" "RS232Port=/dev/serial/by-id/usb-u-blox_AG_-_www.u-blox.com_u-blox_7-if00" \
        "RS232BaudRate=460800" "[SendBefore]" "Count=1" "Command[0]=AT+ON" >"$app/Trovenix.ini"
    cp "$app/Trovenix.ini" "$work/original"
fi

if [[ $scenario == check ]]; then
    mkdir "$work/receiver"
    "$run_pty" "$work/receiver" >"$work/receiver.log" 2>&1 &
    desktop_started+=($!)
    await "the receiver did not start" test -s "$work/receiver/port"
    crlf "[Settings]" "RS232Connect=1" "RS232Port=$(cat "$work/receiver/port")" "CR=1" "LF=1" "SendBefore=1" \
        "SendAfter=1" "[SendBefore]" "Count=1" 'Command[0]=$PMTK101' "[SendAfter]" "Count=1" "Command[0]=AT+OFF" \
        >"$app/Trovenix.ini"
    cp "$app/Trovenix.ini" "$work/original"
fi
if [[ $scenario == switch-off ]]; then
    export LANG=pl_PL.UTF-8
    mkdir "$work/receiver"
    "$run_pty" "$work/receiver" u-blox-zed-f9p >"$work/receiver.log" 2>&1 &
    desktop_started+=($!)
    await "the receiver did not start" test -s "$work/receiver/port"
    crlf "[Settings]" "RS232Connect=1" "RS232Port=$(cat "$work/receiver/port")" "CR=1" "LF=1" "SendBefore=1" \
        "SendAfter=0" "[SendBefore]" "Count=1" "Command[0]=!UBX CFG-RST 00 00 09 00" >"$app/Trovenix.ini"
    cp "$app/Trovenix.ini" "$work/original"
fi

if [[ $scenario == insert ]]; then
    crlf "[Settings]" "RS232Connect=1" "SendBefore=1" "SendAfter=1" "[SendBefore]" "Count=2" "Command[0]=AT" \
        "Command[1]=!HEX 0" "[SendAfter]" "Count=1" 'Command[0]=$PMTK161,0*29' >"$app/Trovenix.ini"
    cp "$app/Trovenix.ini" "$work/original"
fi

# Only the program speaks Polish: the locale need not be installed for Qt to take its language.
LANG=pl_PL.UTF-8 "$app/$(basename "$configurator")" &
app_pid=$!
desktop_started+=("$app_pid")
await "the configurator window did not appear" window_named '^Trovenix - Konfigurator$'
main=$found
xdotool windowfocus --sync "$main"
shot window

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# A drop-down list of the configurator is open: a window of its own that the window manager does
# not manage.
list_open() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

running() { kill -0 "$app_pid" 2>/dev/null; }

# The program's open menus, the one opened first first: windows of their own that the window
# manager does not manage, a tooltip too. Their ids are in $menus.
menus_shown() {
    menus=()
    local window
    for window in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        xwininfo -id "$window" 2>/dev/null | grep -q 'Override Redirect State: yes' && menus+=("$window")
    done
    ((${#menus[@]} >= $1))
}

# The message box over the window: it has the window's caption.
question_shown() { (($(xdotool search --onlyvisible --name '^Trovenix - Konfigurator$' 2>/dev/null | wc -l) >= 2)); }

# Clicks item N (from 1) of COUNT in the menu window: its items share its height.
click_item() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + 30)) $((Y + HEIGHT * (2 * $2 - 1) / (2 * $3))) click 1
}

received_has() { grep -qF -- "$1" "$work/receiver/received" 2>/dev/null; }
# What the receiver got, in hexadecimal.
received_hex() { od -An -v -tx1 "$work/receiver/received" 2>/dev/null | tr -d ' \n'; }
received_hex_is() { [[ "$(received_hex)" == "$1" ]]; }
received_count() { grep -aoF -- "$1" "$work/receiver/received" 2>/dev/null | wc -l; }
check_named='^Sprawdzanie odbiornika GPS$'

# The check window is open: the before-list went out, then the command typed into its box.
check_with_typed_command() {
    await "the check window did not appear" window_named "$check_named"
    check=$found
    await "the before-list was not sent" received_has "\$PMTK101"$'\r'
    sleep 1 # the box takes commands once the list's reply is read
    xdotool windowfocus --sync "$check"
    xdotool type --delay 30 "$1" # the command box has the focus
    xdotool key Return
    await "the typed command was not sent" received_has "$1"$'\r'
    sleep 0.5
    shot "$2"
}

# Opens the list at x, y of the window, closes it with Escape and checks the program still runs.
escape_from_list() {
    click "$main" "$1" "$2"
    await "the $3 list did not open" list_open
    shot "$3"
    xdotool key Escape
    await "the $3 list stayed open after Escape" eval '! list_open'
    sleep 1
    running || fail "Escape on the open $3 list ended the configurator"
}

case $scenario in
command)
    click "$main" 100 65 # SendBeforeText
    xdotool type --delay 30 'AT+ON'
    xdotool key Return
    click "$main" 300 400 # OK
    ;;
programs)
    click "$main" 382 176 # ApplicationAdd
    eventually window_named '^Wybierz aplik' || fail "the dialog did not appear"
    dialog=$found
    xdotool windowfocus --sync "$dialog"
    click "$dialog" 200 40 # ApplicationName
    xdotool type --delay 30 'Mapa'
    click "$dialog" 180 90 # Path
    xdotool type --delay 10 "$app/mapa.exe"
    click "$dialog" 200 145 # Parameters
    xdotool type --delay 30 -- '-p 2'
    shot dialog
    xdotool key Return # the dialog's default button
    eventually bash -c "! xdotool search --onlyvisible --name '^Wybierz aplik' >/dev/null" || fail "the dialog stayed open"
    shot added
    click "$main" 300 400 # OK
    ;;
escape)
    escape_from_list 210 15 Port
    escape_from_list 355 15 BaudRate
    xdotool windowfocus --sync "$main"
    xdotool key Escape
    ;;
check)
    # After the list's "OK" the after-list waits 5 s before the port is closed.
    patience=15
    click "$main" 310 283 # CheckReceiver
    check_with_typed_command 'AT+HAND' by-mouse
    # Its "OK" to an AT command makes it a modem, which is asked its model.
    await "the modem was not asked its model" eval '(($(received_count AT+CGMM) == 1))'
    eval "$(xdotool getwindowgeometry --shell "$check")"
    click "$check" $((WIDTH - 50)) $((HEIGHT - 23)) # Zamknij
    await "the check window did not close after Zamknij" eval '! window_named "$check_named"'
    click "$main" 100 305 # SendAfterText
    xdotool key Tab Tab space # past the list to the check button
    check_with_typed_command 'AT+KEYS' by-keyboard
    await "the modem was not asked its model again" eval '(($(received_count AT+CGMM) == 2))'
    xdotool key Escape
    await "the check window did not close after Escape" eval '! window_named "$check_named"'
    # Before anything is known of it, it is asked both ways: u-blox's MON-VER poll, MediaTek's PMTK605.
    queries='\xb5\x62\x0a\x04\x00\x00\x0e\x34$PMTK605*31\r\n'
    round='%s\r\n%b%s\r\n%s\r\n%s\r\n'
    printf "$round$round" '$PMTK101' "$queries" AT+HAND AT+CGMM AT+OFF '$PMTK101' "$queries" AT+KEYS AT+CGMM AT+OFF \
        >"$work/expected-wire"
    cmp "$work/expected-wire" "$work/receiver/received" || fail "unexpected bytes: $(cat -A "$work/receiver/received")"
    xdotool windowfocus --sync "$main"
    xdotool key Escape
    ;;
insert)
    click "$main" 100 88 # the first row of SendBeforeCommands: inserted after it
    click "$main" 285 40  # SendBeforeInsert
    await "the insert menu did not open" menus_shown 1
    menu=${menus[0]}
    click_item "$menu" 1 4 # u-blox of u-blox, MediaTek, Modem Quectel, Modem SIMCom
    await "the family did not open" menus_shown 2
    family=${menus[1]}
    [[ $family != "$menu" ]] || family=${menus[0]}
    # Resting on the third entry shows its description.
    eval "$(xdotool getwindowgeometry --shell "$family")"
    for step in 0 2 4 6 8; do
        xdotool mousemove $((X + 40 + step)) $((Y + HEIGHT * 5 / 6))
        sleep 0.1
    done
    sleep 1.5
    shot by-mouse
    click_item "$family" 3 3 # "Wznów odbiór GNSS (CFG-RST)"
    await "the menu stayed open" eval '! menus_shown 1'

    click "$main" 100 305 # SendAfterText
    xdotool key alt+w
    await "Alt+W did not open the insert menu" menus_shown 1
    xdotool key Down Down Down Right # SiRF of u-blox, MediaTek, SiRF, …
    await "the family did not open by keyboard" menus_shown 2
    xdotool key Return # "Hibernacja (PSRF117)", at the end: nothing was selected
    await "the menu stayed open" eval '! menus_shown 1'
    await "the hibernation was not warned of" question_shown
    sleep 0.5
    shot hibernation
    xdotool key Return # OK
    await "the warning stayed open" eval '! question_shown'
    xdotool key shift+Tab space # back to SendAfterInsert
    await "Space did not open the insert menu" menus_shown 1
    xdotool key Down Down Right # MediaTek
    await "the family did not open by keyboard" menus_shown 2
    sleep 0.5
    shot by-keyboard
    xdotool key Return # "Tryb czuwania (PMTK161)", after the row just inserted
    await "the menu stayed open" eval '! menus_shown 1'

    click "$main" 100 330 # the first row of SendAfterCommands, its checksum wrong
    xdotool key Menu
    await "the menu key did not open the list's menu" menus_shown 1
    xdotool key Up Up Return # "Popraw sumę kontrolną na *28", just above "Wstaw polecenie"
    await "the list's menu stayed open" eval '! menus_shown 1'
    sleep 0.5
    shot inserted

    click "$main" 300 400 # OK: "!HEX 0" cannot be read
    await "OK did not ask about the command" question_shown
    sleep 1
    shot question
    xdotool key Escape # Nie
    sleep 1
    running || fail "answering no ended the configurator"
    cmp "$work/original" "$app/Trovenix.ini" || fail "answering no saved: $(cat -A "$app/Trovenix.ini")"
    click "$main" 300 400
    await "OK did not ask again" question_shown
    sleep 0.5
    xdotool key t # Tak
    ;;
switch-off)
    # CFG-RST with a controlled GNSS start, and with a stop; the MON-VER poll once it is listening.
    start=b56206040400000009001776
    stop=b56206040400000008001674
    monver=b5620a0400000e34
    click "$main" 310 283 # CheckReceiver
    await "the check window did not appear" window_named "$check_named"
    check=$found
    xdotool windowfocus --sync "$check"
    await "the before-list and the poll were not sent" received_hex_is "$start$monver"
    sleep 3 # the receiver's frames and its versions
    shot recognised
    xdotool key alt+d # the catalogue's commands for the receiver recognised
    sleep 1
    shot catalogue
    xdotool key Down Down Down Down Down Return # "Zatrzymaj odbiór GNSS (CFG-RST)"
    sleep 1
    xdotool key alt+w # Wyłącz odbiornik
    await "the switch-off was not sent" received_hex_is "$start$monver$stop"
    sleep 5 # three seconds without a byte prove it
    shot switched-off
    xdotool key alt+c # Włącz odbiornik
    await "the switch-on was not sent" received_hex_is "$start$monver$stop$start"
    sleep 2
    shot switched-on
    xdotool key Escape
    await "the check window did not close after Escape" eval '! window_named "$check_named"'
    await "closing did not send the after-list" received_hex_is "$start$monver$stop$start$stop"
    xdotool windowfocus --sync "$main"
    shot after-list
    xdotool key Escape
    ;;
no-port)
    click "$main" 330 283 # CheckReceiver
    await "the check window did not appear" window_named "$check_named"
    check=$found
    xdotool windowfocus --sync "$check"
    sleep 1
    shot check
    xdotool key Escape
    await "the check window did not close after Escape" eval '! window_named "$check_named"'
    xdotool windowfocus --sync "$main"
    xdotool key Escape
    ;;
paste)
    printf 'AT+ON\r\nAT+MODE=2' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    desktop_started+=($!)
    click "$main" 100 65 # SendBeforeText
    xdotool key ctrl+v
    xdotool key Return
    click "$main" 300 400 # OK
    ;;
*)
    fail "unknown scenario $scenario"
    ;;
esac

eventually bash -c "! kill -0 $app_pid 2>/dev/null" || fail "the configurator did not end"
wait "$app_pid" || fail "the configurator ended with an error"

case $scenario in
command | paste)
    crlf "[Settings]" "RS232Connect=1" "RS232Port=" "RS232BaudRate=9600" "CR=1" "LF=1" "SendBefore=1" \
        "StartApplication=1" "Interval=5" "SendAfter=1" "[SendBefore]" "Count=1" "Command[0]=AT+ON" \
        "[Application]" "Count=0" "[SendAfter]" "Count=0" >"$work/expected"
    cmp "$work/expected" "$app/Trovenix.ini" || fail "unexpected settings file: $(cat -A "$app/Trovenix.ini")"
    ;;
programs)
    crlf "[Application]" "Count=4" \
        "Name[0]=Nawigacja" "Path[0]=$app/nawigacja.exe" "Parameters[0]=-f" \
        "Name[1]=Skrypt" "Path[1]=$app/skrypt" "Parameters[1]=" \
        "Name[2]=Stary" "Path[2]=$app/usuniety.exe" "Parameters[2]=" \
        "Name[3]=Mapa" "Path[3]=$app/mapa.exe" "Parameters[3]=-p 2" >"$work/expected"
    sed -n '/^\[Application\]/,/^\[SendAfter\]/p' "$app/Trovenix.ini" | sed '$d' >"$work/section"
    cmp "$work/expected" "$work/section" || fail "unexpected program list: $(cat -A "$app/Trovenix.ini")"
    ;;
insert)
    crlf "[SendBefore]" "Count=3" "Command[0]=AT" "Command[1]=!UBX CFG-RST 00 00 09 00" "Command[2]=!HEX 0" \
        >"$work/expected"
    crlf "[SendAfter]" "Count=3" 'Command[0]=$PMTK161,0*28' 'Command[1]=$PSRF117,16*0B' 'Command[2]=$PMTK161,0*28' \
        >>"$work/expected"
    for section in '[SendBefore]' '[SendAfter]'; do
        awk -v section="$section" '/^\[/ { within = index($0, section) == 1 } within' "$app/Trovenix.ini"
    done >"$work/lists"
    cmp "$work/expected" "$work/lists" || fail "unexpected command lists: $(cat -A "$app/Trovenix.ini")"
    ;;
no-port)
    [[ ! -e $app/Trovenix.ini ]] || fail "a settings file was written: $(cat -A "$app/Trovenix.ini")"
    ;;
escape | check | switch-off)
    cmp "$work/original" "$app/Trovenix.ini" || fail "the settings file changed: $(cat -A "$app/Trovenix.ini")"
    ;;
esac
echo "PASS: $scenario"
