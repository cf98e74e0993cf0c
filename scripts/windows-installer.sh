#!/usr/bin/env bash
# Installs dist/tessaro-VERSION-TARGET-setup.exe silently under wine in a prefix of its own, runs
# the installed tessaro-cli.exe --version, checks the Start-menu entries and the uninstaller's
# entry in Apps & features, uninstalls silently and checks that all of them are gone.
#   scripts/windows-installer.sh win64|win32 VERSION
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
target=$1
version=$2
setup="dist/tessaro-$version-$target-setup.exe"
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build-wine-setup-$target
wine=$(wine_for "$target")
# A prefix of the build's own width, so the 32-bit installer writes where a 32-bit Windows would.
[ "$target" = win64 ] || export WINEARCH=win32
rm -rf "$WINEPREFIX"
# wine returns before the processes it started end; this waits for them.
settle() { wineserver -w; }

installed="$WINEPREFIX/drive_c/Program Files/Tessaro"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessaro"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaro'
failures=0
fail() { echo "$target installer: FAILED: $*"; failures=$((failures + 1)); }

# wine's own notes (a new prefix, its configuration) go to a log beside the prefix.
log=$WINEPREFIX.log
"$wine" "$setup" /S 2>"$log" || fail "the silent install exits $? ($log)"
settle
answer=$("$wine" "$installed/tessaro-cli.exe" --version 2>/dev/null | tr -d '\r') ||
  fail "the installed tessaro-cli.exe --version exits $?"
[ "$answer" = "tessaro-cli $version" ] || fail "the installed tessaro-cli.exe says '$answer'"
shortcuts=("Tessaro.lnk")
[ -f "$installed/tessaro-fleet.exe" ] && shortcuts+=("Tessaro Fleet.lnk")
for shortcut in "${shortcuts[@]}"; do
  [ -f "$menu/$shortcut" ] || fail "no Start-menu entry $shortcut"
done
"$wine" reg query "$key" /v DisplayName 2>/dev/null | grep -q Tessaro ||
  fail "no uninstaller registered in Apps & features"
[ -f "$installed/README.txt" ] || fail "no README.txt installed"

"$wine" "$installed/Uninstall.exe" /S 2>>"$log" || fail "the silent uninstall exits $? ($log)"
settle
[ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head -5 | tr '\n' ' ')"
[ ! -e "$menu" ] || fail "Start-menu entries left behind"
if "$wine" reg query "$key" >/dev/null 2>&1; then
  fail "the Apps & features entry is still there"
fi

[ "$failures" -eq 0 ] && echo "$target installer: silent install, tessaro-cli $version," \
  "Start menu, Apps & features, silent uninstall: ok"
[ "$failures" -eq 0 ]
