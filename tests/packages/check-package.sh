#!/usr/bin/env bash
# Checks what a user gets: the .tar.gz archive built by CPack unpacks into a folder from which the
# launcher starts (and asks its first question, there being no settings file yet); scripts/install
# and scripts/uninstall, run in a scratch home, leave that home as it was apart from the settings
# file; and the configurator from the archive saves the settings file beside itself.
# Usage: check-package.sh SOURCE_DIR BUILD_DIR OUTPUT_DIR (screenshots land in OUTPUT_DIR)
set -euo pipefail
source "$(dirname "$0")/../support/desktop.sh"
source_dir=$1
build_dir=$2
output_dir=$3

patience=30
scratch=$desktop_work

for tool in cpack Xvfb xdotool import desktop-file-validate; do
    command -v "$tool" >/dev/null || fail "$tool is missing; scripts/setup installs it"
done
mkdir -p "$output_dir"

# The archive: one folder, both programs and the icon side by side.
(cd "$build_dir" && cpack -G TGZ -B "$scratch/package" >"$scratch/cpack.log") || {
    cat "$scratch/cpack.log"
    fail "cpack could not build the archive"
}
archive=$(echo "$scratch"/package/*.tar.gz)
[[ -f "$archive" ]] || fail "no .tar.gz in the package folder"
mkdir "$scratch/unpacked"
tar -xzf "$archive" -C "$scratch/unpacked"
folder=$(echo "$scratch"/unpacked/*)
contents=$(cd "$folder" && find . -mindepth 1 | sort | tr '\n' ' ')
[[ "$contents" == "./Trovenix ./Trovenix - Konfigurator ./trovenix.png " ]] ||
    fail "the archive holds '$contents' instead of both programs and the icon in one folder"

start_xvfb 1280x1024

# The launcher, with no settings file beside it, asks whether to start the configurator.
"$folder/Trovenix" &
launcher=$!
desktop_started+=("$launcher")
eventually xdotool search --onlyvisible --name '^Trovenix$' ||
    fail "the launcher started from the unpacked folder showed no window captioned Trovenix"
import -window root "$output_dir/package-launcher-question.png"
kill "$launcher" 2>/dev/null || true
[[ ! -e "$folder/Trovenix.ini" ]] || fail "the launcher wrote a settings file before it was configured"

# Install and uninstall in a home of its own that already holds a few things of the user's.
home=$scratch/home
mkdir -p "$home/.local/share/applications" "$home/.config"
echo "[Desktop Entry]" >"$home/.local/share/applications/other.desktop"
# The build that scripts/install may run keeps its compiler cache where it was, not in the scratch home.
export CCACHE_DIR=${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config
snapshot() {
    # A folder's size follows what it held at some time on some file systems: only files show theirs.
    (cd "$home" && find . -mindepth 1 \( -type d -printf '%p d %m\n' \) -o \( -printf '%p %y %s %m\n' \) | sort)
}
snapshot >"$scratch/before"

TROVENIX_BUILD_DIR=$build_dir "$source_dir/scripts/install" --autostart >"$scratch/install.log" || {
    cat "$scratch/install.log"
    fail "scripts/install failed"
}
installed=$home/.local/opt/trovenix
for program in "Trovenix" "Trovenix - Konfigurator"; do
    [[ -x "$installed/$program" ]] || fail "scripts/install put no $program into $installed"
done
[[ -f "$installed/trovenix.png" ]] || fail "scripts/install put no icon into $installed"
for entry in "$XDG_DATA_HOME/applications/trovenix.desktop" \
    "$XDG_DATA_HOME/applications/trovenix-konfigurator.desktop" \
    "$XDG_CONFIG_HOME/autostart/trovenix.desktop"; do
    [[ -f "$entry" ]] || fail "scripts/install wrote no $entry"
    desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
done
grep -qxF "Exec=\"$installed/Trovenix - Konfigurator\"" "$XDG_DATA_HOME/applications/trovenix-konfigurator.desktop" ||
    fail "the configurator's entry does not start $installed/Trovenix - Konfigurator"
grep -qxF "StartupWMClass=Trovenix - Konfigurator" "$XDG_DATA_HOME/applications/trovenix-konfigurator.desktop" ||
    fail "the configurator's entry names no window class"
for size in 16 32 48 256; do
    [[ "$(identify -format %wx%h "$XDG_DATA_HOME/icons/hicolor/${size}x$size/apps/trovenix.png")" == "${size}x$size" ]] ||
        fail "no ${size}-pixel icon in the icon theme"
done
[[ -z "$(readelf -S "$installed/Trovenix" | grep -F .symtab)" ]] || fail "the installed launcher is not stripped"

echo "[Settings]" >"$installed/Trovenix.ini"
"$source_dir/scripts/uninstall" >"$scratch/uninstall.log"
grep -qF "$installed/Trovenix.ini" "$scratch/uninstall.log" ||
    fail "scripts/uninstall did not name the settings file it kept: $(cat "$scratch/uninstall.log")"
snapshot >"$scratch/after"
left=$(comm -13 "$scratch/before" "$scratch/after" | cut -d' ' -f1 | tr '\n' ' ')
[[ "$left" == "./.local/opt ./.local/opt/trovenix ./.local/opt/trovenix/Trovenix.ini " ]] ||
    fail "after uninstall the home holds more than the settings file: $left"
removed=$(comm -23 "$scratch/before" "$scratch/after")
[[ -z "$removed" ]] || fail "install and uninstall changed the user's own files: $removed"

# The configurator: OK (client position 205,385, 190x30) saves the settings file beside it and ends.
"$folder/Trovenix - Konfigurator" &
configurator=$!
desktop_started+=("$configurator")
eventually xdotool search --onlyvisible --name '^Trovenix - Konfigurator$' ||
    fail "the configurator started from the unpacked folder showed no window"
# Only the visible one: the program also holds an unmapped 1x1 window of the same name.
window=$(xdotool search --onlyvisible --name '^Trovenix - Konfigurator$' | head -n1)
import -window root "$output_dir/package-configurator.png"
# A click sent while the window is still being mapped can be lost: click until the program ends.
press_ok() {
    xdotool mousemove --window "$window" 300 400 click 1 2>/dev/null || true
    ! kill -0 "$configurator" 2>/dev/null
}
eventually press_ok || fail "the configurator did not end after OK"
[[ -f "$folder/Trovenix.ini" ]] || fail "OK in the configurator wrote no Trovenix.ini beside it"

echo "package checks passed"
