#!/usr/bin/env bash
# Tests the Windows installers (dist/tessaro-VERSION-TARGET-setup.exe) under wine, each case in
# a wine prefix of its own:
#   scripts/windows-installer.sh win64|win32 VERSION
#     a silent install with /ADDTOPATH: the installed tessaro-cli.exe --version, the Start-menu
#     entries, the uninstaller's entry in Apps & features, the install folder at the end of the
#     user's PATH and tessaro-cli found there from a prompt; a silent uninstall, all of them gone
#     and the user's PATH as it was.
#   scripts/windows-installer.sh both VERSION
#     both installers on one 64-bit prefix: each copy has its own folder, Start-menu folder and
#     Apps & features entry ("Tessaro", "Tessaro (32-bit)") and PATH entry; removing either leaves
#     the other's.
#   scripts/windows-installer.sh upgrade VERSION
#     the 64-bit installer run by hand over an installed copy on Xvfb (TESSARO_DISPLAYS as in
#     scripts/lib.sh): its title names its version, it names both versions before its first
#     page, and Cancel there leaves
#     the installed copy working. The installed copy is made to look older by its registered
#     version, which is what the installer reads.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
mode=$1
version=$2
export WINEDEBUG=-all
export WINEPREFIX=$PWD/build-wine-setup-$mode
rm -rf "$WINEPREFIX"
# A prefix of the build's own width, so the 32-bit installer writes where a 32-bit Windows would.
[ "$mode" != win32 ] || export WINEARCH=win32
log=$WINEPREFIX.log  # wine's own notes (a new prefix, its configuration)
failures=0
# The registry as a 64-bit program sees it, both views, on a 64-bit prefix.
registry_wine=$(wine_for "$([ "$mode" = win32 ] && echo win32 || echo win64)")
fail() { echo "$mode installer: FAILED: $*"; failures=$((failures + 1)); }
# wine returns before the processes it started end; this waits for them.
settle() { wineserver -w; }

# What one copy is called and where it lives, for TARGET on this prefix: sets name, installed,
# menu and key.
copy_of() {
  local target=$1 programs="Program Files"
  name=Tessaro
  if [ "$target" = win32 ]; then
    name="Tessaro (32-bit)"
    # A 32-bit program's Program Files, and its view of the registry, on a 64-bit Windows.
    [ "$mode" = win32 ] || programs="Program Files (x86)"
  fi
  installed="$WINEPREFIX/drive_c/$programs/Tessaro"
  menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$name"
  key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name"
  if [ "$target" = win32 ] && [ "$mode" != win32 ]; then
    key="HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name"
  fi
}

install_silently() {  # target [option...]
  local target=$1
  shift
  "$(wine_for "$target")" "dist/tessaro-$version-$target-setup.exe" /S "$@" 2>>"$log" ||
    fail "the silent install of $target exits $? ($log)"
  settle
}

uninstall_silently() {  # target
  copy_of "$1"
  "$(wine_for "$1")" "$installed/Uninstall.exe" /S 2>>"$log" ||
    fail "the silent uninstall of $1 exits $? ($log)"
  settle
}

# Checks that TARGET's copy is installed and works.
check_installed() {
  local target=$1 answer shortcut
  copy_of "$target"
  answer=$("$(wine_for "$target")" "$installed/tessaro-cli.exe" --version 2>/dev/null | tr -d '\r') ||
    fail "$target: the installed tessaro-cli.exe --version exits $?"
  [ "$answer" = "tessaro-cli $version" ] || fail "$target: the installed tessaro-cli.exe says '$answer'"
  local shortcuts=("Tessaro.lnk")
  [ -f "$installed/tessaro-fleet.exe" ] && shortcuts+=("Tessaro Fleet.lnk")
  for shortcut in "${shortcuts[@]}"; do
    [ -f "$menu/$shortcut" ] || fail "$target: no Start-menu entry $name/$shortcut"
  done
  "$registry_wine" reg query "$key" /v DisplayName 2>/dev/null | grep -qF "$name" ||
    fail "$target: no '$name' in Apps & features"
  # What Apps & features reads as numbers is numbers; it can remove the copy quietly.
  local entry value
  entry=$("$registry_wine" reg query "$key" 2>/dev/null | tr -d '\r')
  for value in NoModify NoRepair EstimatedSize; do
    grep -qE "^ +$value +REG_DWORD +0x[0-9a-f]*[1-9a-f]" <<<"$entry" ||
      fail "$target: $value is no number above 0 in Apps & features"
  done
  grep -qE "^ +QuietUninstallString +REG_SZ +\".*Uninstall.exe\" /S$" <<<"$entry" ||
    fail "$target: no QuietUninstallString in Apps & features"
  grep -qE "^ +InstallLocation +REG_SZ +[A-Z]:" <<<"$entry" ||
    fail "$target: no InstallLocation in Apps & features"
  [ ! -e "$menu/Uninstall.lnk" ] || fail "$target: an Uninstall entry in the Start menu"
  [ -f "$installed/README.txt" ] || fail "$target: no README.txt installed"
}

check_removed() {  # target
  copy_of "$1"
  [ ! -e "$installed" ] || fail "$1: left behind: $(find "$installed" | head -5 | tr '\n' ' ')"
  [ ! -e "$menu" ] || fail "$1: Start-menu entries left behind"
  if "$registry_wine" reg query "$key" >/dev/null 2>&1; then
    fail "$1: the Apps & features entry is still there"
  fi
}

# The user's own PATH as the registry holds it (empty when there is none).
user_path() {
  "$registry_wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}

# Where TARGET's copy is installed, as Windows writes it (its Apps & features entry).
install_location() {
  copy_of "$1"
  "$registry_wine" reg query "$key" /v InstallLocation 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *InstallLocation *REG_SZ *//p'
}

# What a prompt started after the install finds as tessaro-cli (a new wineserver reads the
# user's environment from the registry again).
cli_from_prompt() {  # target
  "$(wine_for "$1")" cmd /c tessaro-cli --version 2>/dev/null | tr -d '\r'
}

case "$mode" in
  win32 | win64)
    # An entry of the user's own, which the installer keeps before its folder and the
    # uninstaller leaves.
    own_entry='C:\Tools'
    "$registry_wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$own_entry" /f \
      >/dev/null 2>&1
    settle
    install_silently "$mode" /ADDTOPATH
    check_installed "$mode"
    location=$(install_location "$mode")
    [ "$(user_path)" = "$own_entry;$location" ] ||
      fail "the user's PATH is '$(user_path)', not '$own_entry;$location'"
    [ "$(cli_from_prompt "$mode")" = "tessaro-cli $version" ] ||
      fail "a prompt does not find tessaro-cli on the PATH"
    uninstall_silently "$mode"
    check_removed "$mode"
    [ "$(user_path)" = "$own_entry" ] || fail "after the uninstall the user's PATH is '$(user_path)'"
    settle
    [ -z "$(cli_from_prompt "$mode")" ] || fail "a prompt still finds tessaro-cli after the uninstall"
    summary="silent install, tessaro-cli $version, Start menu, Apps & features, the user's PATH added and removed, silent uninstall"
    ;;
  both)
    for first in win64 win32; do
      other=$([ "$first" = win64 ] && echo win32 || echo win64)
      install_silently win64 /ADDTOPATH
      install_silently win32 /ADDTOPATH
      check_installed win64
      check_installed win32
      [ "$(user_path)" = "$(install_location win64);$(install_location win32)" ] ||
        fail "with both on the PATH it is '$(user_path)'"
      other_location=$(install_location "$other")
      uninstall_silently "$first"
      check_removed "$first"
      check_installed "$other"
      # Removing one copy takes only its own folder off the PATH.
      [ "$(user_path)" = "$other_location" ] ||
        fail "after removing $first the user's PATH is '$(user_path)', not '$other_location'"
      uninstall_silently "$other"
      check_removed "$other"
      [ -z "$(user_path)" ] || fail "with neither installed the user's PATH is '$(user_path)'"
    done
    summary="both on one machine, side by side; removing either keeps the other's files, Start menu, Apps & features entry and PATH entry"
    ;;
  upgrade)
    install_silently win64
    copy_of win64
    "$registry_wine" reg add "$key" /v DisplayVersion /d 0.9.0 /f >/dev/null 2>&1
    display_pid=""
    trap '[ -z "$display_pid" ] || stop_display; wineserver -k 2>/dev/null || true' EXIT
    start_display 1024x768x24
    mkdir -p build-wine-e2e  # the screenshots
    # Wine reports each message box's text on its msgbox channel: the prompt's words are read
    # from there.
    prompt_log="$WINEPREFIX-prompt.log"
    WINEDEBUG=trace+msgbox "$(wine_for win64)" explorer /desktop=Setup,800x600 \
      "dist/tessaro-$version-win64-setup.exe" 2>"$prompt_log" &
    setup_pid=$!
    timeout 60 xdotool search --sync --onlyvisible --name "^Tessaro $version Setup\$" >/dev/null ||
      fail "no prompt titled 'Tessaro $version Setup' within 60 s"
    import -window root "build-wine-e2e/installer-upgrade-prompt.png"
    if ! grep -q "0\.9\.0 is installed" "$prompt_log" ||
      ! grep -qF "Tessaro $version in its place" "$prompt_log"; then
      fail "the prompt does not name both versions: $(grep -a -m1 'is installed' "$prompt_log")"
    fi
    key Return  # OK: the wizard's first page
    sleep 1
    import -window root "build-wine-e2e/installer-upgrade-welcome.png"
    key Escape  # Cancel, and Yes to "Are you sure you want to quit?"
    wait_until 30 grep -q "want to quit" "$prompt_log" || fail "Cancel asked nothing"
    key Return
    wait_for_exit "$setup_pid" 30 || fail "the installer did not end after Cancel"
    settle
    check_installed win64
    uninstall_silently win64
    check_removed win64
    summary="the title names the version, an upgrade names both versions, and Cancel on its first page keeps the installed copy working"
    ;;
  *)
    echo "usage: $0 win64|win32|both|upgrade VERSION" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ] && echo "$mode installer: $summary: ok"
[ "$failures" -eq 0 ]
