#!/usr/bin/env bash
# Cross-compiles the Windows service functions and their checks with mingw-w64 and runs the checks
# under Wine, in a Wine prefix kept in WORK_DIR so that only the first run pays for creating it.
# Usage: run-under-wine.sh SOURCE_DIR WORK_DIR [ON|OFF: warnings are errors]
set -euo pipefail
source_dir=$1
work_dir=$2
werror=${3:-OFF}

compiler=x86_64-w64-mingw32-g++
for tool in "$compiler" wine wineserver; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing; scripts/setup installs it (see scripts/packages.txt)"
        exit 1
    fi
done

mkdir -p "$work_dir"
flags=(-std=c++17 -O1 -municode -static -Wall -Wextra -Wpedantic -Wold-style-cast -I"$source_dir/src")
[[ "$werror" == ON ]] && flags+=(-Werror)
"$compiler" "${flags[@]}" -o "$work_dir/Probe.exe" "$source_dir/tests/windows/Probe.cpp"
"$compiler" "${flags[@]}" -o "$work_dir/TestWindowsSystem.exe" \
    "$source_dir/tests/windows/TestWindowsSystem.cpp" "$source_dir/src/platform/WindowsSystemWin.cpp" -lole32

export WINEPREFIX=$work_dir/wine-prefix
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Console programs and ShellExecute of an executable need no display; keep the run the same with or
# without one.
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX"
wine "$work_dir/TestWindowsSystem.exe"
