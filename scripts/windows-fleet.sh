#!/usr/bin/env bash
# Drives the native fleet window for real: tessaro-fleet.exe under wine on Xvfb (the 32-bit
# build, or the one TESSARO_FLEET_TARGET names: win32 or win64) opens a CSV of three stand-in
# cameras on 127.0.0.2-4, F5 starts the run, each stand-in must receive the byte-exact frame,
# Ctrl+S saves the report through the common file dialog, and the report must say "delivered"
# for all three. Then Scan finds a fourth stand-in on 127.0.0.5, and F5 sends to it alone; Ins
# adds a camera and Del removes it, Ctrl+Shift+S saves the list each time, and Ctrl+O opens one
# of them again.
# Screenshots go to build-wine-e2e/fleet-*.png.
set -euo pipefail
cd "$(dirname "$0")/.."

export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/build-wine}
target=${TESSARO_FLEET_TARGET:-win32}
if [ "$target" = win32 ]; then wine=wine; else wine=/usr/lib/wine/wine64; fi
work=$PWD/build-wine-e2e
folder="$work/fleet-window"
rm -rf "$folder"
mkdir -p "$folder/R7Z42WRS_fleet"
sample="$folder/R7Z42WRS_fleet/fw.bin"
head -c 250000 /dev/urandom >"$sample"
expected_sha=$(sha256sum "$sample" | cut -d' ' -f1)
report="$folder/report.json"
windows() { local path=$1; echo "Z:${path//\//\\}"; }

# The port a stand-in camera listens on, once its log says so; empty when it could not listen.
listening_port() {
  for _ in $(seq 100); do
    grep -qs -e listening -e 'cannot listen' "$1" && break
    sleep 0.1
  done
  sed -n 's/.*listening on 127[.0-9]*:\([0-9]*\).*/\1/p' "$1"
}

display=:$((150 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
camsims=()
cleanup() {
  for pid in "${camsims[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

port=0
for camera in 2 3 4; do
  log="$folder/camsim-$camera.log"
  build/bin/tessaro-camsim --bind "127.0.0.$camera" --port "$port" --connections 1 \
    --idle-timeout 60000 >"$log" 2>&1 &
  camsims+=($!)
  port=$(listening_port "$log")
done
printf 'ip,channel,file\r\n127.0.0.2,1,R7Z42WRS_fleet\\fw.bin\r\n127.0.0.3,a,R7Z42WRS_fleet\\fw.bin\r\n127.0.0.4,10,R7Z42WRS_fleet\\fw.bin\r\n' \
  >"$folder/fleet.csv"

# A wine desktop of its own: wine then draws the title bars and moves the keyboard focus to each
# new window, as Windows does, with no X window manager needed.
"$wine" explorer /desktop=TessaroFleet,960x540 "build-$target/bin/tessaro-fleet.exe" \
  --port "$port" "$(windows "$folder/fleet.csv")" &
timeout 60 xdotool search --sync --onlyvisible --name "Wine desktop" >/dev/null
sleep 3
shot() { import -window root "$work/fleet-$1.png"; }
key() { xdotool key --delay 100 "$@"; sleep 0.3; }
shot opened

key F5
# Each stand-in ends after its one connection; give up on them after 60 s.
for pid in "${camsims[@]}"; do
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
done
sleep 3  # the Load's pause after the last byte, then the window has every record
shot delivered

status=0
complete=$(cat "$folder"/camsim-*.log | grep -c "frame:          complete$" || true)
hashed=$(cat "$folder"/camsim-*.log | grep -c "file sha256:    $expected_sha" || true)
channels=$(cat "$folder"/camsim-*.log | grep -c -e "channel byte:   0x01" -e "channel byte:   0x0a" \
  -e "channel byte:   0x10" || true)
if [ "$complete" -eq 3 ] && [ "$hashed" -eq 3 ] && [ "$channels" -eq 3 ]; then
  echo "$target tessaro-fleet.exe: three byte-exact frames after F5"
else
  echo "$target tessaro-fleet.exe: FAILED to send three byte-exact frames"
  cat "$folder"/camsim-*.log
  status=1
fi

# Ctrl+S: the common dialog takes the report's path, pasted into its file name box.
printf %s "$(windows "$report")" | xclip -selection clipboard 2>/dev/null
key ctrl+s
sleep 2
shot save-report
key ctrl+a
key ctrl+v
key Return
for _ in $(seq 100); do [ -s "$report" ] && break; sleep 0.1; done
delivered=$(grep -c '"outcome": "delivered"' "$report" 2>/dev/null || true)
if [ "$delivered" -eq 3 ]; then
  echo "$target tessaro-fleet.exe: Ctrl+S saved a report of three cameras delivered"
else
  echo "$target tessaro-fleet.exe: FAILED: the report says delivered $delivered times"
  cat "$report" 2>/dev/null || true
  status=1
fi

# ---- Scan: 127.0.0.5-127.0.0.6 finds the one stand-in there, which F5 then sends to ----
log="$folder/camsim-5.log"
build/bin/tessaro-camsim --bind 127.0.0.5 --port "$port" --connections 2 --idle-timeout 60000 \
  >"$log" 2>&1 &
camsims+=($!)
listening_port "$log" >/dev/null
printf %s "$(windows "$sample")" | xclip -selection clipboard 2>/dev/null
key alt+c
key c  # S&can...
sleep 1
xdotool type --delay 50 "127.0.0.5-127.0.0.6"
key Tab Tab  # the channel stays 1
key ctrl+v
shot scan
key Return
# The scan's probe is the stand-in's first connection; then the row is there to start.
for _ in $(seq 300); do grep -q "^connection from" "$log" && break; sleep 0.1; done
sleep 2
key F5
for _ in $(seq 600); do kill -0 "${camsims[3]}" 2>/dev/null || break; sleep 0.1; done
sleep 1
shot scanned
if grep -q "file sha256:    $expected_sha" "$log" && grep -q "frame:          complete$" "$log"; then
  echo "$target tessaro-fleet.exe: Scan found 127.0.0.5, and F5 sent it the byte-exact frame"
else
  echo "$target tessaro-fleet.exe: FAILED to scan and send to 127.0.0.5"
  cat "$log"
  status=1
fi

# ---- Ins adds a camera, Del removes it again; Ctrl+Shift+S saves the list each time ----
save_csv() {  # path
  printf %s "$(windows "$1")" | xclip -selection clipboard 2>/dev/null
  key ctrl+shift+s
  sleep 2
  key ctrl+a
  key ctrl+v
  key Return
  for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.1; done
}
printf %s "$(windows "$sample")" | xclip -selection clipboard 2>/dev/null
key Insert
sleep 1
xdotool type --delay 50 "127.0.0.9"
key Tab ctrl+a
xdotool type --delay 50 "1f"
key Tab ctrl+v
shot add-camera
key Return
save_csv "$folder/added.csv"
key End Delete
save_csv "$folder/removed.csv"
if grep -q "^127.0.0.9,1f," "$folder/added.csv" && [ "$(grep -c "^127" "$folder/added.csv")" -eq 5 ] &&
  ! grep -q "^127.0.0.9," "$folder/removed.csv" &&
  [ "$(grep -c "^127" "$folder/removed.csv")" -eq 4 ]; then
  echo "$target tessaro-fleet.exe: Ins added 127.0.0.9, Del removed it, Ctrl+Shift+S saved both lists"
else
  echo "$target tessaro-fleet.exe: FAILED to add, remove or save cameras"
  cat "$folder/added.csv" "$folder/removed.csv" 2>/dev/null || true
  status=1
fi

# ---- Ctrl+O opens a list through the common dialog: the one just saved, saved again unchanged ----
printf %s "$(windows "$folder/added.csv")" | xclip -selection clipboard 2>/dev/null
key ctrl+o
sleep 2
key ctrl+a
key ctrl+v
key Return
sleep 1
save_csv "$folder/reopened.csv"
if cmp -s "$folder/added.csv" "$folder/reopened.csv"; then
  echo "$target tessaro-fleet.exe: Ctrl+O opened a saved list, which saves back unchanged"
else
  echo "$target tessaro-fleet.exe: FAILED: the list opened with Ctrl+O saves back differently"
  diff "$folder/added.csv" "$folder/reopened.csv" || true
  status=1
fi

key ctrl+q
sleep 1
if pgrep -f 'bin/tessaro-fleet.exe' >/dev/null; then
  echo "$target tessaro-fleet.exe: still open after Ctrl+Q"
  status=1
fi
echo "screenshots: $work/fleet-*.png"
exit "$status"
