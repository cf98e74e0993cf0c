#!/usr/bin/env bash
# Wall time of a batch of twelve cameras on loopback (stand-ins on 127.0.0.2-13, one port), one
# at a time (--jobs 1) and all at once (--jobs 12), against one single upload. Every upload ends
# with the 2-second pause, so twelve at once should take about one upload's time. The twelve share
# one file, read once: the peak RSS of --jobs 12 should stay near one file's size.
#   bench/batch.sh [MB]   (file size, default 20; BUILD_DIR picks the build, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
scripts/install-deps.sh --test
build=${BUILD_DIR:-build}
BUILD_DIR=$build scripts/build.sh -DTESSARO_BUILD_TESTS=OFF
mb=${1:-20}
work=$build/bench/batch
rm -rf "$work" && mkdir -p "$work"
make_sample "$work/R7Z42P_bench.bin" "$((mb * 1000 * 1000))" >/dev/null
{
  echo "ip,channel,file"
  for camera in $(seq 2 13); do echo "127.0.0.$camera,1,R7Z42P_bench.bin"; done
} >"$work/fleet.csv"

pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
port=0
for camera in $(seq 2 13); do
  CAMSIM=$build/bin/tessaro-camsim start_camsim "$work/camsim-$camera.log" \
    --bind "127.0.0.$camera" --port "$port"
  pids+=("$camsim_pid")
  port=$camsim_port
done

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
one=$(seconds "$build"/bin/tessaro-cli --ip 127.0.0.2 --port "$port" "$work/R7Z42P_bench.bin")
serial=$(seconds "$build"/bin/tessaro-cli --batch "$work/fleet.csv" --jobs 1 --port "$port")
parallel=$(seconds /usr/bin/time -o "$work/rss.txt" -f %M "$build"/bin/tessaro-cli \
  --batch "$work/fleet.csv" --jobs 12 --port "$port" --report "$work/report.json")
peak=$(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss.txt")
delivered=$(count_delivered "$work/report.json")
printf '%s MB file, twelve cameras on loopback\n' "$mb"
printf '| run | wall s | ÷ one upload |\n| --- | --- | --- |\n'
printf '| one upload | %.2f | 1.00 |\n' "$one"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
printf '| batch, --jobs 1 | %.2f | %.2f |\n' "$serial" "$(ratio "$serial" "$one")"
printf '| batch, --jobs 12 | %.2f | %.2f |\n' "$parallel" "$(ratio "$parallel" "$one")"
echo "delivered with --jobs 12: $delivered of 12"
echo "peak RSS with --jobs 12: $peak MiB (the file: $(awk -v mb="$mb" 'BEGIN { printf "%.1f", mb * 1e6 / 1048576 }') MiB)"
