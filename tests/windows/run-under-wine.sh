#!/usr/bin/env bash
# Cross-compiles Windows-only functions and their checks with mingw-w64 and runs the checks under
# Wine, in a Wine prefix kept in WORK_DIR so that only the first run pays for creating it. One check
# at a time per WORK_DIR: each ends the prefix's Wine server when it is done.
# Usage: run-under-wine.sh SOURCE_DIR WORK_DIR [ON|OFF: warnings are errors] [CHECK]
#   CHECK  TestWindowsSystem (the system services, the default) or TestWindowsSettings (the
#          settings file's storage)
set -euo pipefail
source_dir=$1
work_dir=$2
werror=${3:-OFF}
check=${4:-TestWindowsSystem}

compiler=x86_64-w64-mingw32-g++
for tool in "$compiler" wine wineserver; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing; scripts/setup installs it (see scripts/packages.txt)"
        exit 1
    fi
done

mkdir -p "$work_dir"
work_dir=$(cd "$work_dir" && pwd)
flags=(-std=c++17 -O1 -municode -static -Wall -Wextra -Wpedantic -Wold-style-cast -I"$source_dir/src")
[[ "$werror" == ON ]] && flags+=(-Werror)
arguments=()
locked=$work_dir/settings-locked
unlock() {
    chattr -i "$locked" 2>/dev/null || true
    chmod u+w "$locked" 2>/dev/null || true
}
case $check in
TestWindowsSystem)
    "$compiler" "${flags[@]}" -o "$work_dir/Probe.exe" "$source_dir/tests/windows/Probe.cpp"
    "$compiler" "${flags[@]}" -o "$work_dir/TestWindowsSystem.exe" \
        "$source_dir/tests/windows/TestWindowsSystem.cpp" "$source_dir/src/platform/WindowsSystemWin.cpp" -lole32
    ;;
TestWindowsSettings)
    "$compiler" "${flags[@]}" -o "$work_dir/TestWindowsSettings.exe" \
        "$source_dir/tests/windows/TestWindowsSettings.cpp" "$source_dir/src/settings/WindowsSettingsStorageWin.cpp"
    # A folder that refuses new files, holding a Trovenix.ini that may be written. Wine keeps no
    # access control lists of its own: it leaves the decision to Linux, where a folder without write
    # permission refuses new files to anyone but root, and an immutable one to root as well. A run
    # that was killed may have left the folder immutable; it is freed again here and on every exit.
    [[ -d $locked ]] && unlock
    rm -rf "$locked"
    mkdir -p "$locked"
    : >"$locked/Trovenix.ini"
    if ((EUID == 0)); then
        chattr +i "$locked" || echo "NOTE: $locked cannot be made immutable here"
    else
        chmod a-w "$locked"
    fi
    arguments=("Z:${locked//\//\\}")
    ;;
*)
    echo "run-under-wine.sh: no check named $check" >&2
    exit 2
    ;;
esac

export WINEPREFIX=$work_dir/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Console programs and ShellExecute of an executable need no display; keep the run the same with or
# without one.
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    [[ -d $locked ]] && unlock
    return 0
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wine "$work_dir/$check.exe" "${arguments[@]}"
