#!/usr/bin/env bash
# The configurator used with Orca, the keyboard alone: Orca runs on a private X server with its own
# session and accessibility buses, and writes what it would speak to its debug log (no speech server
# is needed for that). Keys go in through xdotool; each step checks what Orca said.
# usage: screen-reader.sh CONFIGURATOR RUN_PTY_RECEIVER [EXPLORE_LOG]
#   EXPLORE_LOG: prints everything Orca said after each step instead of failing, and keeps Orca's
#   log there.
set -euo pipefail
source "$(dirname "$0")/../support/desktop.sh"
configurator=$1
run_pty=$2
explore=${3:-}
patience=${patience:-15}

app="$desktop_work/app"
mkdir "$app"
crlf() { printf '%s\r\n' "$@"; }

start_xvfb
start_window_manager
start_accessibility_bus

# Orca keeps its settings in a home of the check's own; English for its own words (roles, states),
# so that what the checks look for is the program's Polish. Its debug log goes to a terminal, which
# it writes line by line (to a file it writes in blocks of 8 KiB), and script keeps the terminal's
# output in a file. With no speech server Orca still logs each utterance.
export HOME="$desktop_work/home"
mkdir -p "$HOME" "$desktop_work/orca"
speech="$desktop_work/orca-speech.out"
LANG=C.UTF-8 LANGUAGE= LC_ALL=C.UTF-8 script --quiet --flush --command \
    "orca --user-prefs '$desktop_work/orca' --debug-file=/dev/tty" "$speech" </dev/null >/dev/null 2>&1 &
desktop_started+=($!)
await "Orca did not start speaking" grep -q "SPEECH OUTPUT: 'Screen reader on" "$speech"

# What Orca said since the mark, one utterance a line.
mark=0
said() {
    tail -c +$((mark + 1)) "$speech" | tr -d '\r' | python3 -c '
import re, sys
for text in re.findall(r"SPEECH OUTPUT: \x27(.*?)\x27 ?\[?\{", sys.stdin.read(), re.S):
    print(text.replace("\n", " "))'
}
set_mark() { mark=$(stat -c %s "$speech"); }
# step WHAT KEYS...: the keys pressed, one by one, after a fresh mark.
step() {
    local what=$1
    shift
    set_mark
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.4
    done
    sleep 0.6
    if [[ -n $explore ]]; then
        echo "== $what: $*"
        said | sed 's/^/   /'
    fi
}
heard() { said | grep -qF -- "$1"; }
# expect WHAT TEXT...: Orca said each text (a fixed string), in time.
failures=()
expect() {
    local what=$1
    shift
    [[ -n $explore ]] && return 0
    for text in "$@"; do
        if ! eventually heard "$text"; then
            failures+=("$what: Orca did not say '$text'; it said: $(said | tr '\n' '|')")
        fi
    done
}
focus_window() {
    await "no window '$1'" has_window "$1"
    xdotool windowactivate --sync "$(shown_window "$1")"
    sleep 1
}

mkdir "$desktop_work/receiver"
"$run_pty" "$desktop_work/receiver" >"$desktop_work/receiver.log" 2>&1 &
desktop_started+=($!)
await "the receiver did not start" test -s "$desktop_work/receiver/port"
port=$(cat "$desktop_work/receiver/port")

crlf "[Settings]" "RS232Connect=1" "RS232Port=$port" "RS232BaudRate=4800" "CR=1" "LF=1" "SendBefore=1" \
    "StartApplication=1" "SendAfter=1" "[SendBefore]" "Count=2" "Command[0]=AT" 'Command[1]=$PMTK101' \
    "[Application]" "Count=2" "Name[0]=Nawigacja" "Path[0]=/bin/true" "Parameters[0]=" "Name[1]=Mapa" \
    "Path[1]=/bin/true" "Parameters[1]=" "[SendAfter]" "Count=1" 'Command[0]=$PMTK161,0' >"$app/Trovenix.ini"
start_program "$configurator" LANG=C.UTF-8 LC_ALL=C.UTF-8
focus_window 'Trovenix - Konfigurator'

# Each step: keys pressed, then what Orca said. The window opens on "Łącz się z portem COM:".
# 1. The port and the speed: said with their values on focus, and a changed speed said.
step "port on focus" Tab
expect "the port on focus" "Port COM:" "$port"
step "speed on focus" Tab
expect "the speed on focus" "4800"
step "speed changed" Down
expect "the speed changed" "9600"
step "speed changed back" Up
expect "the speed changed back" "4800"

# 7. Menus: "Wstaw…" opens on its first family, said with a word that it opens a submenu; an entry
# is said with what it does and where it comes from.
step "to Wstaw" Tab Tab Tab Tab
step "Wstaw opened" space
expect "the catalogue menu opening" "u-blox" "Otwiera podmenu"
step "a family opened" Right
expect "an entry of the catalogue" "Źródło:"
step "catalogue closed" Escape Escape

# 5. A command field says what it is for at the first visit.
step "command field" Tab
expect "the command field" "Polecenie wysyłane przed uruchomieniem aplikacji"

# 8. A list says the selected row as it takes the focus.
step "command list" Tab Down
expect "the row selected" '$PMTK101'
step "list left and entered again" Shift+Tab Tab
expect "the selected row on focus" '$PMTK101'

# 2. The list's menu adds, changes and removes: Menu and Shift+F10.
step "command list menu" Menu
expect "the command list's menu" "Dodaj…"
step "menu entries" Down Down
expect "the command list's menu entries" "Edytuj…" "Usuń"
step "menu closed" Escape
step "command added from the menu" shift+F10 Return
expect "the box for a new command" "Dodaj polecenie" "Polecenie wysyłane przed uruchomieniem aplikacji:"
step "the command typed" A T E 0 Return
expect "the new command in the list" "ATE0"

step "program list" Tab Tab Down
expect "the program selected" "Mapa"
step "program list menu" Menu
expect "the program list's menu" "Dodaj…"
step "program dialog from the menu" Return
expect "a program added from the menu" "Wybierz aplikację"
step "program dialog closed" Escape

# 3. Enter and F2 on a selected program open its dialog, on its name.
step "program edited with Enter" Return
expect "a program edited with Enter" "Wybierz aplikację" "Mapa"
step "program dialog closed" Escape
step "program edited with F2" F2
expect "a program edited with F2" "Wybierz aplikację" "Mapa"

# 4. From the path field the file chooser opens with Alt+Down and F4.
step "path field" Tab
expect "the path field" "Ścieżka dostępu:" "/bin/true"
step "file chooser with Alt+Down" alt+Down
expect "the file chooser with Alt+Down" "Open dialog"
step "file chooser closed" Escape
step "file chooser with F4" F4
expect "the file chooser with F4" "Open dialog"
step "file chooser closed" Escape
step "program dialog closed" Escape

# 6. The receiver check: each value said with its caption; a change announced.
step "receiver check" Tab Tab Tab Tab Tab space
# Orca reads a window's labels of three words or more: "Pozycja:" with a one-word fix ("brak",
# "3D") is left out of that reading and is heard as it changes.
expect "the receiver check's captions" "Dane:" "Satelity:" "Ostatnia pozycja:"
expect "no data announced" "notification Dane: Brak danych od"
step "receiver switched on" alt+c
expect "the switch-on's result announced" "notification Dane: Zdania i komunikaty na sekundę:" \
    "Czekanie, aż odbiornik zacznie nadawać…"

if [[ -n $explore ]]; then
    cp "$speech" "$explore"
    exit 0
fi
for failure in "${failures[@]}"; do
    echo "FAIL: $failure" >&2
done
[[ ${#failures[@]} -eq 0 ]] || fail "Orca did not say what a user needs to hear"
echo "PASS: what Orca says"
