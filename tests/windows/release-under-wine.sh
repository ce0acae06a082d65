#!/usr/bin/env bash
# The Windows release, end to end under Wine on a private X server: scripts/build-windows makes the
# zip, which is unpacked into the Wine prefix, and both programs run from it as a user runs them.
#   direct start: a receiver on a pseudo-terminal mapped to COM5, a settings file in windows-1250
#     with Polish names; the bytes on the wire, the stand-in's arguments, "SendAfter" only after the
#     stand-in ended, the window section appended with every other byte kept;
#   a receiver that keeps sending after "SendAfter": the launcher says so on its standard error;
#   chooser, from a copy of the folder elsewhere: a click on the second row starts only that program;
#   configurator: OK without a settings file writes the defaults; COM5 from Wine's registry is
#     listed; a Polish name typed in survives the trip through the ANSI code page (windows-1250);
#     the receiver check on COM5 with the receiver playing a u-blox: the before-list and a typed
#     UBX command on the wire, the MON-VER poll between them and the answer shown as the receiver's
#     model, firmware and protocol, the receiver recognised and its acknowledgement decoded in the check's
#     log (read through the clipboard), Escape sends the after-list and closes the check, and the
#     settings file stays as it was;
#   the session's end: with the launcher watching a program that keeps running, Wine's session ends
#     (wineboot --end-session); "SendAfter" is on the wire while the program still runs, the window
#     section is appended, and the launcher has ended.
# Skips (exit 77) only when no toolchain archive exists; everything else missing is a failure.
# usage: release-under-wine.sh SOURCE_DIR BUILD_DIR [SCREENSHOT_FOLDER]
# The toolchain archive is $TROVENIX_WINDOWS_TOOLCHAIN, else scripts/build-windows' default.
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
shots=${3:+$(realpath "$3")}

archive=${TROVENIX_WINDOWS_TOOLCHAIN:-$source_dir/../shared/windows/qt-6.4.2-mingw64.tar.xz}
if [[ ! -f $archive ]]; then
    cat <<EOF
########################################################################################
SKIPPED: the Windows release is NOT built or tested: no Qt for mingw-w64 at
  $archive
Set TROVENIX_WINDOWS_TOOLCHAIN to the archive, or see scripts/build-windows for the recipe.
########################################################################################
EOF
    exit 77
fi

work=$build_dir/windows/e2e
rm -rf "$work"
mkdir -p "$work"
started=()
cleanup() {
    touch "$work/stop"
    wineserver -k 2>/dev/null || true
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [[ -s $log ]] && { echo "--- $(basename "$log")" >&2; tail -n 30 "$log" >&2; }
    done
    exit 1
}

# Polls a command for up to SECONDS.
within() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

shot() {
    [[ -z $shots ]] || import -window root "$shots/windows-$1.png"
}

echo "building the release (scripts/build-windows)"
zip=$(TROVENIX_BUILD_DIR=$build_dir "$source_dir/scripts/build-windows" "$archive" | tail -n 1)
[[ -f $zip ]] || fail "scripts/build-windows made no zip"
flags=(-std=c++17 -O1 -municode -mwindows -static -Wall -Wextra -Wpedantic -Wold-style-cast)
[[ ${TROVENIX_WERROR:-OFF} == ON ]] && flags+=(-Werror)
x86_64-w64-mingw32-g++-posix "${flags[@]}" -o "$work/navigation.exe" "$source_dir/tests/windows/Navigation.cpp"

# Wine takes its ANSI code page from the locale: Polish gives windows-1250. The locale is compiled
# into the build folder when the system has not generated it.
if ! locale -a 2>/dev/null | grep -qix 'pl_PL.utf-\?8'; then
    export LOCPATH=$build_dir/windows/locale
    [[ -d $LOCPATH/pl_PL.UTF-8 ]] || { mkdir -p "$LOCPATH" && localedef -i pl_PL -f UTF-8 "$LOCPATH/pl_PL.UTF-8"; }
fi
# Wine alone runs in Polish; the tools here read and type UTF-8 in a locale every system has.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
wine=(env LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8 wine)
export WINEPREFIX=$build_dir/windows/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
started+=($!)
within 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
within 20 sh -c "xdpyinfo >/dev/null 2>&1" || fail "Xvfb does not answer"
# A Polish keyboard, set before Wine starts: Wine reads the key map once, so letters that xdotool
# would put on spare keys on the way are never seen by it.
setxkbmap pl || fail "the Polish keyboard layout cannot be set"
openbox >"$work/openbox.log" 2>&1 &
started+=($!)
within 20 eval '[[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1)" == *"window id"* ]]' || fail "openbox did not start"
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 24 >"$work/trayer.log" 2>&1 &
started+=($!)

# The receiver, and COM5 mapped to it; Wine reads its port map when its server starts.
"$source_dir/tests/windows/pty-receiver.py" "$work" "$WINEPREFIX/drive_c/Mapy Żółte/nawigacja.ended" \
    "$source_dir/tests/receiver/data/ublox-neo-m8t-s.log" >"$work/receiver.log" 2>&1 &
started+=($!)
within 10 test -s "$work/pty" || fail "the receiver did not start"
wineserver -k 2>/dev/null || true
"${wine[@]}" reg add 'HKLM\Software\Wine\Ports' /v COM5 /d "$(cat "$work/pty")" /f >"$work/wine.log" 2>&1 ||
    fail "Wine's port map cannot be written"
wineserver -k 2>/dev/null || true

c_drive=$WINEPREFIX/drive_c
# Windows has Tahoma, the programs' font, in its font folder; Wine ships one, but a prefix made by
# Debian's Wine does not see it unless it is put there.
for font in tahoma.ttf tahomabd.ttf; do
    [[ -f $c_drive/windows/Fonts/$font || ! -f /usr/share/wine/fonts/$font ]] ||
        cp "/usr/share/wine/fonts/$font" "$c_drive/windows/Fonts/"
done
folder=$c_drive/Trovenix
rm -rf "$folder" "$c_drive/Mapy Żółte"
unzip -q "$zip" -d "$work/unzipped"
mv "$work/unzipped"/* "$folder"

cp1250() { iconv -f UTF-8 -t CP1250; }
crlf() { printf '%s\r\n' "$@"; }
ended() { ! kill -0 "$1" 2>/dev/null; }

echo "launcher, direct start"
mkdir "$c_drive/Mapy Żółte"
cp "$work/navigation.exe" "$c_drive/Mapy Żółte/nawigacja.exe"
parameters='--trasa "Kraków Główny" /z:ż ""'
crlf "; zapisane przez konfigurator" "[Settings]" "RS232Connect=1" "RS232Port=COM5" "RS232BaudRate=4800" \
    "CR=1" "LF=1" "SendBefore=1" "StartApplication=1" "Interval=1" "SendAfter=1" "" \
    "[SendBefore]" "Count=2" "Command[0]=GPS ON" "Command[1]=INIT 2" \
    "[Application]" "Count=1" "Name[0]=Nawigacja Łódź" 'Path[0]=C:\Mapy Żółte\nawigacja.exe' \
    "Parameters[0]=$parameters" "[SendAfter]" "Count=2" "Command[0]=GPS OFF" "Command[1]=!UBX CFG-RST 00 00 08 00" \
    "[Window 640x480]" "Left=1" "Top=2" "Width=3" "Height=4" | cp1250 >"$folder/Trovenix.ini"
cp "$folder/Trovenix.ini" "$work/direct.ini"
(cd "$folder" && exec "${wine[@]}" Trovenix.exe) >"$work/launcher.log" 2>&1 &
launcher=$!
started+=("$launcher")
within 60 test -s "$work/wire" || fail "nothing arrived at the receiver"
sleep 1
shot tray-balloon-1s
sleep 2
shot tray-balloon-3s
within 90 ended "$launcher" || fail "the launcher did not end after the navigation program"
wait "$launcher" || fail "the launcher ended with an error"

# The u-blox controlled GNSS stop goes out as its whole frame, without the line ending.
printf 'GPS ON\r\nINIT 2\r\nGPS OFF\r\n\xb5\x62\x06\x04\x04\x00\x00\x00\x08\x00\x16\x74' | cmp -s - "$work/wire" ||
    fail "on the wire: $(od -An -c "$work/wire")"
printf 'before-end GPS ON\nbefore-end INIT 2\nafter-end GPS OFF\n' | cmp -s - "$work/order" ||
    fail "commands against the program's end: $(cat "$work/order")"
args=$c_drive/Mapy\ Żółte/nawigacja.args
[[ -f $args ]] || fail "the navigation program did not run"
printf -- '--trasa\nKraków Główny\n/z:ż\n\n' | cmp -s - <(tail -n +2 "$args") ||
    fail "the program's arguments: $(cat -A "$args")"
[[ $(head -n 1 "$args") == *" $parameters" ]] || fail "the program's command line: $(head -n 1 "$args")"
after=$folder/Trovenix.ini
head -c "$(stat -c %s "$work/direct.ini")" "$after" | cmp -s - "$work/direct.ini" ||
    fail "bytes before the window section changed: $(cat -A "$after")"
added=$(tail -c +$(($(stat -c %s "$work/direct.ini") + 1)) "$after"; echo .)
added=${added%.}
[[ $added =~ ^\[Window\ 1024x768\]$'\r\n'Left=-?[0-9]+$'\r\n'Top=-?[0-9]+$'\r\n'Width=[0-9]+$'\r\n'Height=[0-9]+$'\r\n'$ ]] ||
    fail "the appended window section: $(printf '%s' "$added" | cat -A)"
echo "  window section: $(printf '%s' "$added" | tr -d '\r' | tr '\n' ' ')"

echo "launcher, a receiver that keeps sending after its switch-off list"
touch "$work/sending"
crlf "[Settings]" "RS232Connect=1" "RS232Port=COM5" "RS232BaudRate=4800" "CR=1" "LF=1" "StartApplication=1" \
    "Interval=1" "SendAfter=1" "[Application]" "Count=1" 'Path[0]=C:\Mapy Żółte\nawigacja.exe' \
    "[SendAfter]" "Count=1" "Command[0]=GPS OFF" | cp1250 >"$folder/Trovenix.ini"
(cd "$folder" && exec "${wine[@]}" Trovenix.exe) >"$work/sending.log" 2>&1 &
launcher=$!
started+=("$launcher")
within 90 ended "$launcher" || fail "the launcher did not end after the navigation program"
wait "$launcher" || fail "the launcher ended with an error"
rm "$work/sending"
grep -q "nadal nadaje" "$work/sending.log" || fail "no word that the receiver still sends: $(cat "$work/sending.log")"
echo "  $(grep "nadal nadaje" "$work/sending.log")"

echo "launcher, chooser, from a copy of the folder elsewhere on the prefix"
copy="$c_drive/users/Public/Inny folder/Trovenix"
rm -rf "$(dirname "$copy")"
mkdir -p "$(dirname "$copy")"
cp -r "$folder" "$copy"
rm -f "$copy/Trovenix.ini"
cp "$work/navigation.exe" "$copy/pierwsza.exe"
cp "$work/navigation.exe" "$copy/druga.exe"
crlf "[Settings]" "StartApplication=1" "Interval=1" "[Application]" "Count=2" \
    "Name[0]=Pierwsza" 'Path[0]=C:\users\Public\Inny folder\Trovenix\pierwsza.exe' "Parameters[0]=" \
    "Name[1]=Druga żółta" 'Path[1]=C:\users\Public\Inny folder\Trovenix\druga.exe' "Parameters[1]=-x" |
    cp1250 >"$copy/Trovenix.ini"
(cd "$copy" && exec "${wine[@]}" Trovenix.exe) >"$work/chooser.log" 2>&1 &
launcher=$!
started+=("$launcher")
window_named() { found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [[ -n $found ]]; }
within 60 window_named '^Trovenix$' || fail "the chooser did not show"
chooser=$found
sleep 1
shot chooser
# The second row's button spans 58 to 90 pixels below the client area's top (a 20-pixel label, rows
# of 36 with the button 2 below the row's top, 32 high); the frame above that, drawn by Wine, is no
# higher than 28 pixels.
xdotool mousemove --window "$chooser" 130 86 click 1
within 30 test -f "$copy/druga.args" || fail "the second program did not start"
within 60 ended "$launcher" || fail "the launcher did not end after the second program"
[[ ! -e $copy/pierwsza.args ]] || fail "the first program ran as well"
[[ $(tail -n +2 "$copy/druga.args") == "-x" ]] || fail "the second program's arguments: $(cat "$copy/druga.args")"

echo "configurator, no settings file"
rm -f "$folder/Trovenix.ini"
ports=$("${wine[@]}" reg query 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' 2>/dev/null | tr -d '\r')
[[ $ports == *COM5* ]] || fail "Wine's registry does not list COM5: $ports"
configurator() {
    (cd "$folder" && exec "${wine[@]}" "Trovenix - Konfigurator.exe") >"$work/configurator.log" 2>&1 &
    app=$!
    started+=("$app")
    within 60 window_named '^Trovenix - Konfigurator$' || fail "the configurator did not show"
    main=$found
    sleep 1
    client_origin "$main" 400 420
}
# Wine draws the frame of a tool window itself, inside the X window: a click at client coordinates
# is shifted by the frame's left and top, found from the window's outer size and its client size
# (the side and bottom borders are equal).
client_origin() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    left=$(((WIDTH - $2) / 2))
    top=$((HEIGHT - $3 - left))
}
click() { xdotool mousemove --window "$1" $(($2 + left)) $(($3 + top)) click 1; }
configurator
shot configurator
click "$main" 300 400 # OK
within 30 ended "$app" || fail "the configurator did not end after OK"
first_port=$(printf '%s\n' "$ports" | grep -q 'COM1$' && echo COM1 || true)
crlf "[Settings]" "RS232Connect=1" "RS232Port=$first_port" "RS232BaudRate=9600" "CR=1" "LF=1" "SendBefore=1" \
    "StartApplication=1" "Interval=5" "SendAfter=1" "[SendBefore]" "Count=0" "[Application]" "Count=0" \
    "[SendAfter]" "Count=0" | cmp -s - "$folder/Trovenix.ini" || fail "the defaults: $(cat -A "$folder/Trovenix.ini")"

echo "configurator, COM5 and a Polish name through the ANSI code page"
crlf "[Settings]" "RS232Connect=1" "RS232Port=COM5" "StartApplication=1" "[Application]" "Count=1" \
    "Name[0]=Mapa Śląska" 'Path[0]=C:\windows\notepad.exe' "Parameters[0]=ą ę" | cp1250 >"$folder/Trovenix.ini"
configurator
click "$main" 382 176 # ApplicationAdd
within 30 window_named '^Wybierz aplik' || fail "the program dialog did not show"
dialog=$found
xdotool windowfocus --sync "$dialog" || true
client_origin "$dialog" 400 201
click "$dialog" 200 40 # ApplicationName
xdotool type --delay 60 'Mój żółw Łódź'
sleep 0.5
click "$dialog" 180 90 # Path
sleep 0.5
xdotool type --delay 20 'C:\windows\notepad.exe'
shot dialog
xdotool key Return # the dialog's default button
within 20 eval '! xdotool search --onlyvisible --name "^Wybierz aplik" >/dev/null' || fail "the dialog stayed open"
shot configurator-added
client_origin "$main" 400 420
click "$main" 300 400 # OK
within 30 ended "$app" || fail "the configurator did not end after OK"
# Keys already in the file keep their place; the others follow at the end of the section.
crlf "[Settings]" "RS232Connect=1" "RS232Port=COM5" "StartApplication=1" "RS232BaudRate=9600" "CR=1" "LF=1" \
    "SendBefore=1" "Interval=5" "SendAfter=1" "[SendBefore]" "Count=0" "[Application]" "Count=2" \
    "Name[0]=Mapa Śląska" 'Path[0]=C:\windows\notepad.exe' "Parameters[0]=ą ę" \
    "Name[1]=Mój żółw Łódź" 'Path[1]=C:\windows\notepad.exe' "Parameters[1]=" "[SendAfter]" "Count=0" |
    cp1250 | cmp -s - "$folder/Trovenix.ini" ||
    fail "the round trip: $(iconv -f CP1250 -t UTF-8 "$folder/Trovenix.ini" | cat -A)"

echo "configurator, the receiver check on COM5, a u-blox receiver"
crlf "[Settings]" "RS232Connect=1" "RS232Port=COM5" "RS232BaudRate=9600" "CR=1" "LF=1" "SendBefore=1" \
    "SendAfter=1" "[SendBefore]" "Count=1" 'Command[0]=$PMTK101*32' "[SendAfter]" "Count=1" "Command[0]=ATZ" \
    >"$folder/Trovenix.ini"
cp "$folder/Trovenix.ini" "$work/check.ini"
wire_before=$(stat -c %s "$work/wire")
new_on_wire() { tail -c +$((wire_before + 1)) "$work/wire"; }
on_wire() { new_on_wire | grep -qF -- "$1"$'\r'; }
touch "$work/sending"
configurator
click "$main" 310 283 # CheckReceiver
within 30 window_named '^Sprawdzanie odbiornika GPS$' || fail "the receiver check did not show"
check=$found
within 20 on_wire '$PMTK101*32' || fail "the before-list: $(new_on_wire | cat -A)"
sleep 1
xdotool windowfocus --sync "$check" || true
xdotool type --delay 60 '!UBX CFG-MSG F0 00 01'
xdotool key Return
# CFG-MSG setting a rate, class F0, id 00, rate 1, framed with its checksum.
cfg_msg=b56206010300f00001fb10
hex() { od -An -v -tx1 | tr -d ' \n'; }
wire_hex() { new_on_wire | hex; }
within 20 eval '[[ $(wire_hex) == *"$cfg_msg"* ]]' || fail "the typed command: $(new_on_wire | cat -A)"
sleep 2
shot receiver-check
# What the check's log shows, as a user copies it: the log clicked into, all of it selected and copied.
client_origin "$check" 600 540
click "$check" 300 300
xdotool key ctrl+a ctrl+c
sleep 1
log=$(xclip -o -selection clipboard 2>/dev/null) || fail "nothing could be copied from the check's log"
for told in "Rozpoznany odbiornik: u-blox ZED-F9P, oprogramowanie HPG 1.11, protokół 27.10" \
    "→ !UBX MON-VER" "← UBX MON-VER: B5 62 0A 04" "← UBX NAV-SOL: B5 62 01 06" \
    "✔ UBX CFG-MSG: przyjęte (odpowiedź na „!UBX CFG-MSG F0 00 01”)"; do
    [[ $log == *"$told"* ]] || fail "the check's log does not say '$told': $log"
done
xdotool key Escape
within 30 eval '! xdotool search --onlyvisible --name "^Sprawdzanie odbiornika" >/dev/null' ||
    fail "the receiver check stayed open"
rm "$work/sending"
# The MON-VER poll went out once the receiver was heard, before the typed command.
[[ $(wire_hex) == "$(printf '$PMTK101*32\r\n' | hex)b5620a0400000e34$cfg_msg$(printf 'ATZ\r\n' | hex)" ]] ||
    fail "the check's wire: $(new_on_wire | cat -A)"
xdotool windowfocus --sync "$main" || true
xdotool key Escape
within 30 ended "$app" || fail "the configurator did not end after Escape"
cmp -s "$work/check.ini" "$folder/Trovenix.ini" || fail "the check changed the settings file"

echo "launcher, the session ends while the program runs"
navigation=$c_drive/Mapy\ Żółte/nawigacja
rm -f "$navigation.args" "$navigation.ended"
touch "$navigation.stay"
crlf "[Settings]" "RS232Connect=1" "RS232Port=COM5" "RS232BaudRate=4800" "CR=1" "LF=1" "SendBefore=1" \
    "StartApplication=1" "Interval=1" "SendAfter=1" "[SendBefore]" "Count=1" "Command[0]=SESJA START" \
    "[Application]" "Count=1" "Name[0]=Nawigacja" 'Path[0]=C:\Mapy Żółte\nawigacja.exe' "Parameters[0]=" \
    "[SendAfter]" "Count=1" "Command[0]=SESJA KONIEC" | cp1250 >"$folder/Trovenix.ini"
cp "$folder/Trovenix.ini" "$work/session.ini"
wire_before=$(stat -c %s "$work/wire")
order_before=$(wc -l <"$work/order")
(cd "$folder" && exec "${wine[@]}" Trovenix.exe) >"$work/session.log" 2>&1 &
launcher=$!
started+=("$launcher")
within 60 test -f "$navigation.args" || fail "the navigation program did not start"
within 20 on_wire 'SESJA START' || fail "the before-list: $(new_on_wire | cat -A)"
# Past the launcher's 5-second pause after the start, into its watch of the program: the session's
# end during start-up waits for start-up to finish, which Windows does not wait for.
sleep 8
ended "$launcher" && fail "the launcher ended while its program ran"
timeout 120 "${wine[@]}" wineboot --end-session >"$work/wineboot.log" 2>&1 || fail "wineboot --end-session failed"
within 30 on_wire 'SESJA KONIEC' || fail "no after-list at the session's end: $(new_on_wire | cat -A)"
# Windows ends a process once it has answered the session's end, as wineboot does: the close sequence
# runs while the launcher answers, and its exit status is Wine's, not its own.
within 30 ended "$launcher" || fail "the launcher did not end with the session"
printf '%s\r\n' 'SESJA START' 'SESJA KONIEC' | cmp -s - <(new_on_wire) || fail "the session's wire: $(new_on_wire | cat -A)"
printf 'before-end SESJA START\nbefore-end SESJA KONIEC\n' | cmp -s - <(tail -n +$((order_before + 1)) "$work/order") ||
    fail "commands against the program's end: $(tail -n +$((order_before + 1)) "$work/order")"
added=$(tail -c +$(($(stat -c %s "$work/session.ini") + 1)) "$folder/Trovenix.ini" | tr -d '\r')
[[ $added == "[Window 1024x768]"* ]] || fail "no window section after the session's end: $(cat -A "$folder/Trovenix.ini")"
rm -f "$navigation.stay"
echo "PASS"
