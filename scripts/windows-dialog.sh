#!/usr/bin/env bash
# Drives the native dialog for real: tessaro.exe under wine on Xvfb (the 32-bit build, or the one
# TESSARO_DIALOG_TARGET names: win32 or win64), filled in with xdotool in tab order (the path
# pasted, channel and IP address typed), Load pressed, and the stand-in camera must receive the
# byte-exact frame. Then opens "Tessaro 정보..." from the system menu. Screenshots go
# to build-wine-e2e/dialog-*.png. Runs in a network namespace of its own, so the dialog's fixed
# port 8399 is free whatever else this machine runs.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
if [ -z "${TESSARO_IN_NAMESPACE:-}" ]; then
  # As another user, a user namespace of its own brings the network namespace.
  as_user=(); [ "$(id -u)" -eq 0 ] || as_user=(--map-root-user)
  exec env TESSARO_IN_NAMESPACE=1 unshare "${as_user[@]}" --net bash "$0" "$@"
fi
ip link set lo up

use_wine_prefix
target=${TESSARO_DIALOG_TARGET:-win32}
wine=$(wine_for "$target")
work=$PWD/build-wine-e2e
sample="$work/펌웨어/R7Z42WRS_대화상자/fw.bin"
expected_sha=$(make_sample "$sample" 200000)

# The templates ask for 굴림 and wine's captions and menus for Tahoma, which Linux lacks: wine draws
# them with NanumGothic, as a Korean Windows draws them with its own Korean fonts.
for face in 굴림 Tahoma "MS Shell Dlg" "MS Shell Dlg 2"; do
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" \
    /d NanumGothic /f >/dev/null 2>&1
done

camsim_pid=""
display_pid=""
cleanup() {
  [ -z "$camsim_pid" ] || kill "$camsim_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  [ -z "$display_pid" ] || stop_display
}
trap cleanup EXIT
start_display 800x600x24
log="$work/camsim-dialog.log"
start_camsim "$log" --json --port 8399 --connections 1 --idle-timeout 20000

# The program by its whole path: another user's copy is no concern of this one.
program_path="$PWD/build-$target/bin/tessaro.exe"
open_wine_desktop "$wine" Tessaro 640x400 "$program_path"
shot() { import -window root "$work/dialog-$1.png"; }

# The focus starts in the path box; then "...", Load, the channel combo, the IP control.
# The path comes through the clipboard: xdotool types a Korean character by remapping a spare key
# for it, and on a busy machine the dialog can read the key after the next remapping and get
# another character or none.
printf %s "$(windows_path "$sample")" | xclip -selection clipboard 2>/dev/null  # it serves until Xvfb ends
key ctrl+v
key Tab Tab Tab
xdotool type --delay 50 "10"
key Tab
xdotool type --delay 50 "127.0.0.1"
shot filled
key shift+Tab shift+Tab  # back to Load
key space
# The stand-in ends after its one connection; the dialog closes it after its 2-second pause, and
# the bar returns to 0.
wait_for_exit "$camsim_pid" 30 || true
closed() { ! ss -Htn state established '( dport = :8399 )' | grep -q .; }
wait_until 10 closed || true
shot loaded

status=0
if [ "$(count_frames file_sha256="$expected_sha" channel_byte=16 model_code=3 -- "$log")" -eq 1 ]
then
  echo "$target tessaro.exe: byte-exact frame filled in by xdotool"
else
  echo "$target tessaro.exe: FAILED"
  cat "$log"
  status=1
fi

key alt+space
shot system-menu
key Up Return
# The wine desktop draws every window inside its own: the About box has no X window to wait for.
sleep 1
shot about
key Escape
key F1
shot help
key Return
key Escape
window_gone() { ! pgrep -f "$program_path" >/dev/null; }
if ! wait_until 10 window_gone; then
  echo "$target tessaro.exe: still open after Esc"
  status=1
fi
echo "screenshots: $work/dialog-*.png"
exit "$status"
