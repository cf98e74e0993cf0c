# shellcheck shell=bash
# What the scripts that run Tessaro's programs for real have in common. Sourced from the
# repository's root:  . scripts/lib.sh
# Every wait here has a bound, so a program that hangs fails its script instead of holding it up.

# Paths in the tests and the wine prefixes hold Korean and Greek names: a system with no UTF-8
# locale set (a fresh one, a root shell under env -i) runs in C.UTF-8.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8* | *utf8*) ;;
  *) unset LC_ALL && export LANG=C.UTF-8 ;;
esac

# The wine that runs a build's programs: win32 or win64.
wine_for() {
  if [ "$1" = win32 ]; then echo wine; else echo /usr/lib/wine/wine64; fi
}

# Wine quiet, in the prefix the Windows checks share: build-wine/, or WINEPREFIX when set.
use_wine_prefix() {
  export WINEDEBUG=-all
  export WINEPREFIX=${WINEPREFIX:-$PWD/build-wine}
}

# A Linux path as a Windows program under wine sees it (Z: is the root).
windows_path() {
  local path=$1
  echo "Z:${path//\//\\}"
}

# Writes BYTES random bytes to PATH, making its folders, and prints their SHA-256.
make_sample() {
  local path=$1 bytes=$2
  mkdir -p "$(dirname "$path")"
  head -c "$bytes" /dev/urandom >"$path"
  sha256sum "$path" | cut -d' ' -f1
}

# Starts an X server and exports DISPLAY once the server takes clients; display_pid is its
# process. SCREEN is WIDTHxHEIGHTxDEPTH; Xvfb's further options (e.g. -dpi 144) may follow.
# The server picks a free display itself, or, when TESSARO_DISPLAYS names a range (70-79), takes
# the first free one in it: machines that share their displays keep each user to a range.
start_display() {
  local screen=${1:-1024x768x24} candidates=("") first last candidate
  shift || true
  if [ -n "${TESSARO_DISPLAYS:-}" ]; then
    first=${TESSARO_DISPLAYS%-*}
    last=${TESSARO_DISPLAYS#*-}
    candidates=()
    for candidate in $(seq "$first" "$last"); do candidates+=(":$candidate"); done
  fi
  for candidate in "${candidates[@]}"; do
    try_display "$candidate" "$screen" "$@" && return 0
  done
  echo "Xvfb did not start within 30 s${TESSARO_DISPLAYS:+ on any display in $TESSARO_DISPLAYS}" >&2
  return 1
}

# One attempt of start_display's: DISPLAY (":N", or empty for any free one), SCREEN, options.
try_display() {
  local display=$1 screen=$2 folder number=""
  shift 2
  if [ -n "$display" ] && [ -e "/tmp/.X11-unix/X${display#:}" ]; then return 1; fi
  folder=$(mktemp -d) && mkfifo "$folder/ready"
  # shellcheck disable=SC2086 # an empty display is no argument
  Xvfb $display -displayfd 3 -screen 0 "$screen" "$@" -nolisten tcp 3>"$folder/ready" \
    >/dev/null 2>&1 &
  display_pid=$!
  # Xvfb writes the number when ready; should it fail, the pipe closes and the read ends.
  read -r -t 30 number <"$folder/ready" || true
  rm -rf "$folder"
  if [ -z "$number" ]; then
    stop_display
    return 1
  fi
  export DISPLAY=":$number"
}

stop_display() {
  kill "$display_pid" 2>/dev/null || true
  wait "$display_pid" 2>/dev/null || true
}

# Runs a command on an X display of its own, which ends with it.
with_display() {
  (
    start_display 1024x768x24 || exit 1
    trap stop_display EXIT
    "$@"
  )
}

# Starts a stand-in camera: tessaro-camsim ARGS..., its output (text, or JSON lines with --json)
# in LOG. Sets camsim_pid, and camsim_port once it listens; fails with the stand-in's own words
# when it does not listen within 10 s. CAMSIM names the program (default build/bin/tessaro-camsim).
# Call it directly, not in $(...): the variables are its answer.
start_camsim() {
  local log=$1
  shift
  : >"$log"  # empty before it starts, so an earlier run's port is never read
  "${CAMSIM:-build/bin/tessaro-camsim}" "$@" >"$log" 2>&1 &
  camsim_pid=$!
  camsim_port=""
  local _
  for _ in $(seq 100); do
    camsim_port=$(sed -n -e 's/^tessaro-camsim: listening on [0-9.]*:\([0-9]*\)$/\1/p' \
      -e 's/^{"event":"listening",.*"port":\([0-9]*\)}$/\1/p' "$log")
    [ -n "$camsim_port" ] && return 0
    kill -0 "$camsim_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the stand-in camera did not listen:" >&2
  cat "$log" >&2
  wait_for_exit "$camsim_pid" 0 || true
  return 1
}

# Runs COMMAND every tenth of a second until it succeeds, for at most SECONDS. Fails if it never did.
wait_until() {
  local seconds=$1 _
  shift
  for _ in $(seq "$((seconds * 10))"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# Waits up to SECONDS for process PID to end by itself, then ends it. Fails if it had to.
wait_for_exit() {
  local pid=$1 seconds=$2 status=0
  if ! wait_until "$seconds" process_ended "$pid"; then
    kill "$pid" 2>/dev/null || true
    status=1
  fi
  wait "$pid" 2>/dev/null || true
  return "$status"
}

process_ended() { ! kill -0 "$1" 2>/dev/null; }

# How many complete frames the stand-ins' --json reports (LOG...) hold with every FIELD=VALUE
# given, as the reports name them:
#   count_frames file_sha256="$sha" channel_byte=16 model_code=3 -- camsim-*.log
# Numbers and true/false match as JSON numbers and booleans, anything else as a string.
count_frames() {
  local fields=() field value lines
  while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
    field=${1%%=*}
    value=${1#*=}
    [[ $value =~ ^([0-9]+|true|false)$ ]] || value="\"$value\""
    fields+=("\"$field\":$value")
    shift
  done
  shift
  [ "$#" -gt 0 ] || { echo "count_frames: no report named" >&2; return 1; }
  lines=$(cat -- "$@" 2>/dev/null | grep -e '^{"event":"connection"' | grep -F '"complete":true' || true)
  for field in "${fields[@]}"; do  # each field ends at a comma or at the closing brace
    lines=$(grep -F -e "$field," -e "$field}" <<<"$lines" || true)
  done
  if [ -z "$lines" ]; then echo 0; else wc -l <<<"$lines"; fi
}

# How many cameras a tessaro-cli or fleet-window report says were delivered.
count_delivered() {
  grep -c '"outcome": "delivered"' "$1" 2>/dev/null || true
}

# Opens a Windows program under WINE in a wine desktop of its own, NAME at WIDTHxHEIGHT, on the
# DISPLAY: wine then draws the title bars and moves the keyboard focus to each new window, as
# Windows does, with no X window manager. The program and its arguments follow.
open_wine_desktop() {
  local wine=$1 name=$2 size=$3
  shift 3
  "$wine" explorer "/desktop=$name,$size" "$@" &
  if ! timeout 60 xdotool search --sync --onlyvisible --name "Wine desktop" >/dev/null; then
    echo "FAILED: wine showed no desktop for $1 within 60 s" >&2
    return 1
  fi
  sleep 3  # the program's own window comes a moment after the desktop
}

# Presses keys as an operator would, with time between them for the window to answer.
key() {
  xdotool key --delay 100 "$@"
  sleep 0.3
}
