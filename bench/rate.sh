#!/usr/bin/env bash
# How close a batch keeps to --max-rate: four stand-in cameras on loopback take one MB-sized file
# at once under a cap far below what loopback carries; the achieved rate is the frames' bytes over
# the time spent sending (the run's wall time less its closing pause).
#   bench/rate.sh [RATE]   (default 2M, powers of 1024; BUILD_DIR picks the build, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
scripts/install-deps.sh --test
build=${BUILD_DIR:-build}
BUILD_DIR=$build scripts/build.sh -DTESSARO_BUILD_TESTS=OFF
rate=${1:-2M}
work=$build/bench/rate
rm -rf "$work" && mkdir -p "$work"
bytes=$((2 * 1024 * 1024))
make_sample "$work/R7Z42P_bench.bin" "$bytes" >/dev/null
{
  echo "ip,channel,file"
  for camera in 2 3 4 5; do echo "127.0.0.$camera,1,R7Z42P_bench.bin"; done
} >"$work/fleet.csv"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
port=0
for camera in 2 3 4 5; do
  CAMSIM=$build/bin/tessaro-camsim start_camsim "$work/camsim-$camera.log" \
    --bind "127.0.0.$camera" --port "$port"
  pids+=("$camsim_pid")
  port=$camsim_port
done
start=$(date +%s.%N)
"$build/bin/tessaro-cli" --batch "$work/fleet.csv" --jobs 4 --port "$port" --max-rate "$rate" \
  --report "$work/report.json" >/dev/null 2>&1
end=$(date +%s.%N)
delivered=$(count_delivered "$work/report.json")
awk -v start="$start" -v end="$end" -v bytes="$bytes" -v rate="$rate" -v delivered="$delivered" '
  BEGIN {
    scale = 1
    if (rate ~ /[kK]$/) scale = 1024; else if (rate ~ /[mM]$/) scale = 1048576
    else if (rate ~ /[gG]$/) scale = 1073741824
    cap = (rate + 0) * scale
    sent = 4 * (bytes + 7)
    seconds = end - start - 2  # the closing pause, with all four at once
    printf "cap %s (%.0f B/s): %d bytes in %.2f s of sending = %.0f B/s (%.1f%% of the cap); %s of 4 delivered\n",
      rate, cap, sent, seconds, sent / seconds, 100 * sent / seconds / cap, delivered
  }'
