#!/usr/bin/env bash
# Takes screenshots of the real windows under Xvfb:
#   the upload dialog                         into docs/screenshot.png (or $1)
#   the fleet window after a run of five cameras into docs/fleet-screenshot.png (or $2):
#   three delivered, one whose camera resets mid-frame (lost), one where nothing listens;
#   the same in Korean into docs/fleet-screenshot-ko.png (or $3).
# The stand-in cameras are tessaro-camsim processes on 127.0.0.2..5, sharing one free port.
# BUILD_DIR names the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
out=${1:-docs/screenshot.png}
fleet_out=${2:-docs/fleet-screenshot.png}
fleet_korean_out=${3:-docs/fleet-screenshot-ko.png}
bin=${BUILD_DIR:-build}/bin
for program in tessaro tessaro-fleet tessaro-camsim; do
  [ -x "$bin/$program" ] || { scripts/build.sh; break; }
done

work=$(mktemp -d)
pids=()
# Last started first: the windows go before their X server.
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

start_display 1280x800x24
pids+=("$display_pid")
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL='' LANGUAGE=''

# The window of process $1, once it is shown.
window_of() {
  timeout 30 xdotool search --sync --onlyvisible --pid "$1" | head -n1
}

# ---- The upload dialog ----
"$bin/tessaro" &
pids+=($!)
window_of "${pids[-1]}" >/dev/null
import -window root "$work/dialog-full.png"
# Just the dialog: trim the empty desktop around it.
convert "$work/dialog-full.png" -trim +repage "$out"
kill "${pids[-1]}"
echo "wrote $out"

# ---- The fleet window after a run ----
# A stand-in camera on 127.0.0.$1 serving one connection; further arguments go to tessaro-camsim.
start_camera() {
  local address=127.0.0.$1
  shift
  CAMSIM=$bin/tessaro-camsim start_camsim "$work/$address.report" --bind "$address" \
    --connections 1 --idle-timeout 30000 "$@"
  pids+=("$camsim_pid")
  camera_pids+=("$camsim_pid")
}

# Zeros are enough: the cameras check the frame, not the image. The model is in the file name.
head -c 3000000 /dev/zero >"$work/R7Z42P_fw.bin"
head -c 2000000 /dev/zero >"$work/R7Z42WRS_fw.bin"
cat >"$work/site.csv" <<'CSV'
ip,channel,file
127.0.0.2,1,R7Z42P_fw.bin
127.0.0.3,2,R7Z42P_fw.bin
127.0.0.4,10,R7Z42WRS_fw.bin
127.0.0.5,3,R7Z42P_fw.bin
127.0.0.6,1,R7Z42P_fw.bin
CSV

# The fleet window in the language of locale $1 after the run, into $2.
fleet_shot() {
  local locale=$1 out=$2 window title
  camera_pids=()
  start_camera 2 --port 0
  local port=$camsim_port
  start_camera 3 --port "$port"
  start_camera 4 --port "$port"
  start_camera 5 --port "$port" --reset-after 1200000
  # Settings of its own: the shot shows a first start, not the user's remembered window.
  LANG=$locale XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
    "$bin/tessaro-fleet" --port "$port" --jobs 4 "$work/site.csv" &
  pids+=($!)
  window=$(window_of "${pids[-1]}")
  [ -n "$window" ] || { echo "the fleet window never showed" >&2; exit 1; }
  title=$(xdotool getwindowname "$window")
  xdotool windowsize "$window" 1120 300
  xdotool windowfocus --sync "$window"
  xdotool key F5
  # Each stand-in ends once its connection has; the window's title then is what it was again.
  for pid in "${camera_pids[@]}"; do wait "$pid" || true; done
  for _ in $(seq 300); do
    [ "$(xdotool getwindowname "$window")" = "$title" ] && break
    sleep 0.1
  done
  [ "$(xdotool getwindowname "$window")" = "$title" ] || { echo "the run never ended" >&2; exit 1; }
  import -window "$window" "$out"
  kill "${pids[-1]}"
  echo "wrote $out"
}
fleet_shot C.UTF-8 "$fleet_out"
fleet_shot ko_KR.UTF-8 "$fleet_korean_out"
