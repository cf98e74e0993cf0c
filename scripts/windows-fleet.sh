#!/usr/bin/env bash
# Drives the native fleet window for real: tessaro-fleet.exe under wine on Xvfb (the 32-bit
# build, or the one TESSARO_FLEET_TARGET names: win32 or win64) opens a CSV of three stand-in
# cameras on 127.0.0.2-4, F5 starts the run, each stand-in must receive the byte-exact frame,
# Ctrl+S saves the report through the common file dialog, and the report must say "delivered"
# for all three. Then Scan finds a fourth stand-in on 127.0.0.5, and F5 sends to it alone; Ins
# adds a camera and Del removes it, Ctrl+Shift+S saves the list each time, and Ctrl+O opens one
# of them again, and the rows' right-click menu copies a row and removes one. Stop twice then
# Retry failed; and the technician's round of the Qt window's
# test: Check, Retry failed, F5, Save report mid-run, close. The registry then holds the jobs, port,
# placement, last folder and recent lists the window remembered, and a second start at 144 DPI
# shows them and opens the latest list from File > Recent lists.
# Screenshots go to build-wine-e2e/fleet-*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

use_wine_prefix
target=${TESSARO_FLEET_TARGET:-win32}
wine=$(wine_for "$target")
work=$PWD/build-wine-e2e
folder="$work/fleet-window"
rm -rf "$folder"
sample="$folder/R7Z42WRS_fleet/fw.bin"
expected_sha=$(make_sample "$sample" 250000)
report="$folder/report.json"
settings_key='HKCU\Software\Tessaro\tessaro-fleet'  # what the window remembers

camsims=()
display_pid=""
cleanup() {
  for pid in "${camsims[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  # The prefix is shared with the other Windows tests: nothing of this window stays in it.
  "$wine" reg delete "$settings_key" /f >/dev/null 2>&1 || true
  set_dpi 96
  [ -z "$display_pid" ] || stop_display
}
# The DPI wine's programs see from their next start.
set_dpi() {
  wineserver -k 2>/dev/null || true
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -w
}

# Checks the window's layout as it wrote it (TESSARO_FLEET_LAYOUT): every control inside the
# client area. LAYOUT DPI
check_layout() {
  local layout=$1 dpi=$2 outside
  if ! wait_until 60 test -s "$layout"; then
    echo "$target tessaro-fleet.exe at $dpi DPI: FAILED: no layout written"
    status=1
    return
  fi
  outside=$(awk 'NR == 1 { width = $2; height = $3; next }
    { n = NF; if ($(n-3) < 0 || $(n-2) < 0 || $(n-1) > width || $n > height) print }' "$layout")
  if [ -z "$outside" ] && [ "$(grep -c '^button-of-' "$layout")" -ge 9 ]; then
    echo "$target tessaro-fleet.exe at $dpi DPI: $(head -1 "$layout"), every control inside it"
  else
    echo "$target tessaro-fleet.exe at $dpi DPI: FAILED: outside $(head -1 "$layout"):"
    echo "$outside"
    status=1
  fi
}

# What the window tells as it happens (TESSARO_FLEET_EVENTS): a dialog that took the keyboard, a
# list opened, a run's or a scan's end. The script waits for these instead of sleeping.
events="$work/fleet-events.txt"
rm -f "$events"
export TESSARO_FLEET_EVENTS
TESSARO_FLEET_EVENTS=$(windows_path "$events")
events_seen=0
# Waits up to SECONDS (30) for the window's next line matching the extended regex PATTERN after
# those already awaited, and takes every line up to it as seen; the line is in $event.
# PATTERN [SECONDS]
event=""
await() {
  local pattern=$1 seconds=${2:-30} found
  if wait_until "$seconds" new_event "$pattern"; then
    found=$(tail -n +"$((events_seen + 1))" "$events" | grep -nE -m1 "^($pattern)")
    events_seen=$((events_seen + ${found%%:*}))
    event=${found#*:}
    return 0
  fi
  echo "$target tessaro-fleet.exe: waited ${seconds}s for '$pattern'; the window said:" >&2
  tail -n +"$((events_seen + 1))" "$events" >&2 2>/dev/null || true
  return 1
}
# Not through a pipe: grep -q ends at its first match, and pipefail would take tail's SIGPIPE for
# no match.
new_event() { grep -qE "^($1)" < <(tail -n +"$((events_seen + 1))" "$events" 2>/dev/null); }
# Everything said so far is old news: what comes next answers the next key.
events_read() { events_seen=$(wc -l 2>/dev/null <"$events" || echo 0); }

trap cleanup EXIT
start_display 1920x1080x24
status=0
# What the window remembers, as a first start finds it: nothing.
"$wine" reg delete "$settings_key" /f >/dev/null 2>&1 || true

port=0
for camera in 2 3 4; do
  start_camsim "$folder/camsim-$camera.log" --json --bind "127.0.0.$camera" --port "$port" \
    --connections 1 --idle-timeout 60000
  camsims+=("$camsim_pid")
  port=$camsim_port
done
printf 'ip,channel,file\r\n127.0.0.2,1,R7Z42WRS_fleet\\fw.bin\r\n127.0.0.3,a,R7Z42WRS_fleet\\fw.bin\r\n127.0.0.4,10,R7Z42WRS_fleet\\fw.bin\r\n' \
  >"$folder/fleet.csv"

# ---- Every program answers --version on the output it was given ----
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build-$target/CMakeCache.txt")
for program in tessaro tessaro-fleet tessaro-cli; do
  answer=$(timeout 60 "$wine" "build-$target/bin/$program.exe" --version 2>/dev/null | tr -d '\r') || true
  if [ "$answer" = "$program $version" ]; then
    echo "$target $program.exe --version: $answer"
  else
    echo "$target $program.exe --version: FAILED: '$answer'"
    status=1
  fi
done

# The window's program by its whole path: another user's copy is no concern of this one.
program_path="$PWD/build-$target/bin/tessaro-fleet.exe"
set_dpi 96
rm -f "$work"/layout-*.txt
TESSARO_FLEET_LAYOUT=$(windows_path "$work/layout-96.txt") open_wine_desktop "$wine" \
  TessaroFleet 960x540 "$program_path" --port "$port" "$(windows_path "$folder/fleet.csv")"
shot() { import -window root "$work/fleet-$1.png"; }
shot opened
check_layout "$work/layout-96.txt" 96

events_read
key F5
# Each stand-in ends after its one connection; the run after the Load's pause of the last.
for pid in "${camsims[@]}"; do wait_for_exit "$pid" 60 || true; done
await run-ended 60 || true
shot delivered

frames=0
for camera_channel in 2:1 3:10 4:16; do
  frames=$((frames + $(count_frames file_sha256="$expected_sha" channel_byte="${camera_channel#*:}" \
    -- "$folder/camsim-${camera_channel%:*}.log")))
done
if [ "$frames" -eq 3 ]; then
  echo "$target tessaro-fleet.exe: three byte-exact frames after F5"
else
  echo "$target tessaro-fleet.exe: FAILED to send three byte-exact frames"
  cat "$folder"/camsim-*.log
  status=1
fi

# Ctrl+S: the common dialog takes the report's path, pasted into its file name box.
printf %s "$(windows_path "$report")" | xclip -selection clipboard 2>/dev/null
events_read
key ctrl+s
await 'dialog ' || true
shot save-report
key ctrl+a
key ctrl+v
key Return
wait_until 10 test -s "$report" || true
delivered=$(count_delivered "$report")
if [ "$delivered" -eq 3 ]; then
  echo "$target tessaro-fleet.exe: Ctrl+S saved a report of three cameras delivered"
else
  echo "$target tessaro-fleet.exe: FAILED: the report says delivered $delivered times"
  cat "$report" 2>/dev/null || true
  status=1
fi

# ---- Scan: 127.0.0.5-127.0.0.6 finds the one stand-in there, which F5 then sends to ----
log="$folder/camsim-5.log"
start_camsim "$log" --json --bind 127.0.0.5 --port "$port" --connections 2 --idle-timeout 60000
camsims+=("$camsim_pid")
printf %s "$(windows_path "$sample")" | xclip -selection clipboard 2>/dev/null
events_read
key alt+c
key c  # S&can...
await 'dialog ' || true
xdotool type --delay 50 "127.0.0.5-127.0.0.6"
key Tab Tab  # the channel stays 1
key ctrl+v
shot scan
key Return
# The scan's probe is the stand-in's first connection; then the row is there to start.
await scan-ended 60 || true
events_read
key F5
wait_for_exit "${camsims[3]}" 60 || true
await run-ended 60 || true
shot scanned
if [ "$(count_frames file_sha256="$expected_sha" -- "$log")" -eq 1 ]; then
  echo "$target tessaro-fleet.exe: Scan found 127.0.0.5, and F5 sent it the byte-exact frame"
else
  echo "$target tessaro-fleet.exe: FAILED to scan and send to 127.0.0.5"
  cat "$log"
  status=1
fi

# ---- Ins adds a camera, Del removes it again; Ctrl+Shift+S saves the list each time ----
save_csv() {  # path
  printf %s "$(windows_path "$1")" | xclip -selection clipboard 2>/dev/null
  events_read
  key ctrl+shift+s
  await 'dialog ' || true
  key ctrl+a
  key ctrl+v
  key Return
  wait_until 10 test -s "$1" || true
}
printf %s "$(windows_path "$sample")" | xclip -selection clipboard 2>/dev/null
events_read
key Insert
await 'dialog ' || true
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
# Ctrl+O, the list's path pasted into the common dialog's file name box. PATH
open_list() {
  printf %s "$(windows_path "$1")" | xclip -selection clipboard 2>/dev/null
  events_read
  key ctrl+o
  await 'dialog ' || true
  key ctrl+a
  key ctrl+v
  key Return
  await list-opened || true
}
open_list "$folder/added.csv"
save_csv "$folder/reopened.csv"
if cmp -s "$folder/added.csv" "$folder/reopened.csv"; then
  echo "$target tessaro-fleet.exe: Ctrl+O opened a saved list, which saves back unchanged"
else
  echo "$target tessaro-fleet.exe: FAILED: the list opened with Ctrl+O saves back differently"
  diff "$folder/added.csv" "$folder/reopened.csv" || true
  status=1
fi

# ---- The rows' right-click menu (Shift+F10): Copy gives the row as a line of the list, Remove ----
# The list just opened is the one saved in added.csv: its first camera's line is the copy's.
printf 'nothing copied' | xclip -selection clipboard 2>/dev/null
clipboard_changed() { [ "$(xclip -o -selection clipboard 2>/dev/null)" != "nothing copied" ]; }
key Home shift+F10
shot row-menu
key c  # &Copy as CSV lines
wait_until 10 clipboard_changed || true
# Wine hands the text to X with LF line ends; the CRLF the window puts there is tested in-process.
copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
key End shift+F10
key r  # &Remove
save_csv "$folder/menu-removed.csv"
if [ "$copied" = "$(sed -n 2p "$folder/added.csv" | tr -d '\r')" ] &&
  [ "$(grep -c "^127" "$folder/menu-removed.csv")" -eq 4 ] &&
  ! grep -q "^127.0.0.9," "$folder/menu-removed.csv"; then
  echo "$target tessaro-fleet.exe: the rows' menu copied the first row as its list line and removed the last"
else
  echo "$target tessaro-fleet.exe: FAILED: the rows' menu copied '$copied' or did not remove the last row"
  cat "$folder/menu-removed.csv" 2>/dev/null || true
  status=1
fi

# ---- Save dialogs open in the list's folder with a name after it; a list is saved for Excel ----
# The list is the one just saved as menu-removed.csv: Ctrl+S and Enter take the suggestion.
suggested_report="$folder/menu-removed-report.json"
events_read
key ctrl+s
await 'dialog ' || true
key Return
wait_until 10 test -s "$suggested_report" || true
lines=$(grep -c . "$folder/menu-removed.csv")
if [ -s "$suggested_report" ] && [ "$(head -c 3 "$folder/menu-removed.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ] &&
  [ "$(grep -c $'\r$' "$folder/menu-removed.csv")" -eq "$lines" ]; then
  echo "$target tessaro-fleet.exe: Save report opened beside the list with its name; the list saved with a BOM and CRLF"
else
  echo "$target tessaro-fleet.exe: FAILED: no $suggested_report from the suggestion, or the list has no BOM or CRLF"
  ls "$folder"
  status=1
fi

# ---- Alt+J and Alt+P reach their boxes: one camera at a time, the port typed whole ----
# Four stand-ins on 127.0.0.12-15 on a port of their own; Stop twice while the first is sent to
# (its Load's pause is 2 s) and the others wait, then Retry failed: every camera must end with
# one complete frame. The first may be stopped in its pause and sent to again: two connections.
retry_port=""
retry_camsims=()
for camera in 12 13 14 15; do
  start_camsim "$folder/camsim-$camera.log" --json --bind "127.0.0.$camera" \
    --port "${retry_port:-0}" --connections 2 --idle-timeout 60000
  camsims+=("$camsim_pid")
  retry_camsims+=("$camsim_pid")
  retry_port=$camsim_port
done
{
  printf 'ip,channel,file\r\n'
  for camera in 12 13 14 15; do printf '127.0.0.%s,1,R7Z42WRS_fleet\\fw.bin\r\n' "$camera"; done
} >"$folder/retry.csv"
open_list "$folder/retry.csv"
key alt+j ctrl+a
xdotool type --delay 50 "1"
key alt+p ctrl+a
xdotool type --delay 50 "$retry_port"  # five digits: a free port is above 10000
shot retry-settings
events_read
key F5
# The first camera is being sent to (its stand-in reads slowly), the others wait their turn.
wait_until 30 sh -c "ss -Htn state established '( dport = :$retry_port )' dst 127.0.0.12 | grep -q ." ||
  echo "$target tessaro-fleet.exe: no connection to 127.0.0.12:$retry_port after F5"
key shift+F5
key shift+F5
# The first stop starts no further camera; the second ends the one sending, part-way.
await run-ended 30 || true
shot stopped
events_read
key alt+r f  # Run > Retry failed
# A camera stopped part-way may hold part of a frame: the window asks before sending to it again.
await 'dialog |run-started' || true
if [[ $event == dialog* ]]; then key y; fi
# Every camera complete once the run has ended: a second connection there would have come by then.
await run-ended 120 || true
shot retried
for pid in "${retry_camsims[@]}"; do kill "$pid" 2>/dev/null || true; done
retried_ok=true
for camera in 12 13 14 15; do
  frames=$(count_frames file_sha256="$expected_sha" -- "$folder/camsim-$camera.log")
  [ "$frames" -eq 1 ] || { retried_ok=false && echo "127.0.0.$camera: $frames complete frames"; }
done
if $retried_ok && [ "$(count_frames -- "$folder/camsim-14.log")" -eq 1 ]; then
  echo "$target tessaro-fleet.exe: Alt+J, Alt+P and port $retry_port typed whole; Stop twice, then" \
    "Retry failed: each of four cameras got one complete frame"
else
  echo "$target tessaro-fleet.exe: FAILED: after Stop twice and Retry failed, not every camera" \
    "has one complete frame"
  cat "$folder"/camsim-1[2-5].log
  status=1
fi

# ---- The technician's round, as the Qt window's test plays it too ----
# A good camera (127.0.0.20), a dead one (.21) and one that resets mid-frame (.22): Check, then
# Retry failed, which checks the dead one again (back now, it must see a connection and no byte);
# F5, and Ctrl+S while the run goes on: the report is written once the run has ended. Ctrl+Q then
# asks nothing, since the report was saved.
connections() { grep -c '^{"event":"connection"' "$1" 2>/dev/null || true; }
round_port=""
for camera in 20 22; do
  extra=()
  [ "$camera" = 22 ] && extra=(--reset-after 60000)
  start_camsim "$folder/camsim-$camera.log" --json --bind "127.0.0.$camera" \
    --port "${round_port:-0}" --connections 2 --idle-timeout 60000 "${extra[@]}"
  camsims+=("$camsim_pid")
  round_port=$camsim_port
done
round_ends=("${camsims[@]: -2}")
{
  printf 'ip,channel,file\r\n'
  for camera in 20 21 22; do printf '127.0.0.%s,1,R7Z42WRS_fleet\\fw.bin\r\n' "$camera"; done
} >"$folder/round.csv"
open_list "$folder/round.csv"
key alt+p ctrl+a
xdotool type --delay 50 "$round_port"
events_read
key alt+r h  # Run > Check
probed() { [ "$(connections "$folder/camsim-20.log")" -ge 1 ] &&
  [ "$(connections "$folder/camsim-22.log")" -ge 1 ]; }
round_ok=true
wait_until 30 probed || { round_ok=false && echo "Check: the stand-ins saw no connection"; }
await run-ended || { round_ok=false && echo "Check did not end"; }
start_camsim "$folder/camsim-21.log" --json --bind 127.0.0.21 --port "$round_port" \
  --connections 1 --idle-timeout 60000
camsims+=("$camsim_pid")
events_read
key alt+r f  # Run > Retry failed: a check again, of the dead camera alone
wait_for_exit "$camsim_pid" 30 || { round_ok=false && echo "Retry failed did not reach .21"; }
grep -q '"bytes_received":0,' "$folder/camsim-21.log" ||
  { round_ok=false && echo "Retry failed after Check sent bytes:" && cat "$folder/camsim-21.log"; }
await run-ended || { round_ok=false && echo "Retry failed did not end"; }
round_report="$folder/round-report.json"
events_read
key F5
printf %s "$(windows_path "$round_report")" | xclip -selection clipboard 2>/dev/null
events_read
key ctrl+s  # while the run goes on
await 'dialog ' || true
key ctrl+a
key ctrl+v
key Return
for pid in "${round_ends[@]}"; do wait_for_exit "$pid" 60 || true; done
wait_until 30 test -s "$round_report" || { round_ok=false && echo "no report after the run"; }
shot round
for outcome in delivered connect-failed lost; do
  grep -q "\"outcome\": \"$outcome\"" "$round_report" 2>/dev/null ||
    { round_ok=false && echo "the report has no $outcome camera"; }
done
[ "$(count_frames file_sha256="$expected_sha" -- "$folder/camsim-20.log")" -eq 1 ] ||
  { round_ok=false && echo "127.0.0.20 did not get its one frame"; }
key ctrl+q  # the report was saved: nothing to ask
window_gone() { ! pgrep -f "$program_path" >/dev/null; }
wait_until 10 window_gone || { round_ok=false && echo "still open after Ctrl+Q"; }
if $round_ok; then
  echo "$target tessaro-fleet.exe: Check, Retry failed (a check again, no byte sent), F5, Save" \
    "report mid-run (written at its end), Ctrl+Q without a question"
else
  echo "$target tessaro-fleet.exe: FAILED: the technician's round"
  status=1
fi

# ---- What the window remembered as it closed ----
# Jobs and port as typed last (the command line's port was for that start only); the lists opened
# or saved, the latest first, each once; the folder of the latest.
wineserver -w  # the registry is in the prefix's files once wine has ended
remembered() { "$wine" reg query "$settings_key" 2>/dev/null | tr -d '\r'; }
remembered >"$work/remembered.txt"
recent=""
for name in round retry menu-removed reopened added removed fleet; do
  recent+="$(windows_path "$folder/$name.csv")\\0"
done
has_value() {  # NAME TYPE DATA
  grep -qxF "    $1    $2    $3" "$work/remembered.txt"
}
if has_value Jobs REG_DWORD 0x1 && has_value Port REG_DWORD "$(printf '0x%x' "$round_port")" &&
  has_value LastFolder REG_SZ "$(windows_path "$folder")" &&
  has_value RecentLists REG_MULTI_SZ "${recent%\\0}" &&
  grep -qE '^    Placement    REG_SZ    -?[0-9]+,-?[0-9]+,[0-9]+,[0-9]+$' "$work/remembered.txt"; then
  echo "$target tessaro-fleet.exe: $settings_key holds the jobs, port, placement, last folder" \
    "and seven recent lists"
else
  echo "$target tessaro-fleet.exe: FAILED: $settings_key holds other values:"
  cat "$work/remembered.txt"
  status=1
fi

# ---- At 144 DPI on a 1600x900 desktop, as a laptop at 150 % would show it ----
# The second start, its placement forgotten so that it opens as a first start does at this DPI
# (the placement restored is tested in process): every control inside the window, the jobs
# remembered, the port from its command line, and the latest list one menu choice away.
"$wine" reg delete "$settings_key" /v Placement /f >/dev/null 2>&1 || true
set_dpi 144
TESSARO_FLEET_LAYOUT=$(windows_path "$work/layout-144.txt") open_wine_desktop "$wine" \
  TessaroFleet144 1600x900 "$program_path" --port "$port"
check_layout "$work/layout-144.txt" 144
shot 144dpi
events_read
key alt+f l 1  # File > Recent lists > the first
await list-opened || true
save_csv "$folder/recent.csv"
boxes=$(grep -o '^Edit "[0-9]*"' "$work/layout-144.txt" | head -2 | tr '\n' ' ')
if [ "$boxes" = "Edit \"1\" Edit \"$port\" " ] &&
  [ "$(grep -c '^127\.0\.0\.2[012],' "$folder/recent.csv" 2>/dev/null)" -eq 3 ]; then
  echo "$target tessaro-fleet.exe: a second start shows the jobs remembered and the port given," \
    "and File > Recent lists opens the latest list"
else
  echo "$target tessaro-fleet.exe: FAILED: a second start shows $boxes, or its first recent list" \
    "is not round.csv:"
  cat "$folder/recent.csv" 2>/dev/null || true
  status=1
fi
key ctrl+q
wineserver -w
remembered >"$work/remembered.txt"
if ! has_value Port REG_DWORD "$(printf '0x%x' "$round_port")"; then
  echo "$target tessaro-fleet.exe: FAILED: the port of the command line was kept as remembered"
  status=1
fi
set_dpi 96

echo "screenshots: $work/fleet-*.png"
exit "$status"
