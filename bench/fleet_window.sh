#!/usr/bin/env bash
# The fleet window's cost of a batch against the command line's: CAMERAS stand-in cameras on
# 127.0.0.1, a port each (the batch's port column), one 256 KiB file, --jobs 64, every camera
# delivered; the CPU time (user + system) of tessaro-cli --batch and of the real Qt window
# (offscreen, bench/fleet_window_run.cpp: open the list, Start, quit at the end). The goal is a
# window at most about twice the command line.
#   bench/fleet_window.sh [CAMERAS]   (default 200; BUILD_DIR picks the build, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
scripts/install-deps.sh --test
build=${BUILD_DIR:-build}
BUILD_DIR=$build scripts/build.sh -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=ON
cameras=${1:-200}
jobs=64
work=$(realpath -m "$build")/bench/fleet-window
rm -rf "$work" && mkdir -p "$work"
make_sample "$work/R7Z42P_bench.bin" 262144 >/dev/null

pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
# Every stand-in starts at once, each on a free port of its own, for one connection of each run.
for camera in $(seq "$cameras"); do
  "$build/bin/tessaro-camsim" --bind 127.0.0.1 --port 0 --connections 2 \
    >"$work/camsim-$camera.log" 2>&1 &
  pids+=("$!")
done
echo "ip,channel,file,port" >"$work/fleet.csv"
for camera in $(seq "$cameras"); do
  log=$work/camsim-$camera.log
  wait_until 20 grep -q "listening on" "$log"
  port=$(sed -n 's/^tessaro-camsim: listening on [0-9.]*:\([0-9]*\)$/\1/p' "$log")
  echo "127.0.0.1,1,R7Z42P_bench.bin,$port" >>"$work/fleet.csv"
done

# Seconds of CPU (user + system) the command took, into $cpu. Run in this shell: a subshell
# would end the stand-ins with it.
cpu_seconds() {
  /usr/bin/time -f "%U %S" -o "$work/time.txt" "$@" >/dev/null 2>&1 || return 1
  cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$work/time.txt")
}
cpu_seconds "$build/bin/tessaro-cli" --batch "$work/fleet.csv" --jobs "$jobs" \
  --report "$work/report.json" || true
cli=$cpu
delivered=$(count_delivered "$work/report.json")
XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" \
  cpu_seconds "$build/bin/fleet_window_run" "$work/fleet.csv" "$jobs" ||
  { echo "the window did not deliver every camera" >&2; exit 1; }
window=$cpu
printf '%s cameras, --jobs %s, 256 KiB each; tessaro-cli delivered %s\n' "$cameras" "$jobs" \
  "$delivered"
printf '| run | CPU s | ÷ tessaro-cli |\n| --- | --- | --- |\n'
printf '| tessaro-cli --batch | %s | 1.00 |\n' "$cli"
printf '| fleet window | %s | %s |\n' "$window" "$(awk -v a="$window" -v b="$cli" 'BEGIN { printf "%.2f", a / b }')"
