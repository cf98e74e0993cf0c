#!/usr/bin/env bash
# Throughput of tessaro-cli to the stand-in camera over an emulated link (100 Mbit/s; round trips
# of 0, 10 and 40 ms), 20 MB files, medians of 3, as the --report file gives it. Everything stays on
# 127.0.0.1. Where the kernel has netem and this runs as root, the link is netem on the loopback of
# a network namespace of its own (unshare -n: the machine's loopback is untouched); elsewhere it is
# bench/delayline.py, a relay between tool and stand-in. Last, one upload under --max-rate below
# the link's rate. A few minutes; not part of the test suite.
# Results: build/bench/wan.txt (or BUILD_DIR's).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
rate_mbit=100
rtts=(0 10 40)
reps=${REPS:-3}
build_dir=${BUILD_DIR:-build}
work=$build_dir/bench/wan
export CAMSIM=$build_dir/bin/tessaro-camsim
cli=$build_dir/bin/tessaro-cli

# One upload through the link (delay line or none), with more options for tessaro-cli if given;
# prints its throughput in MB/s.
upload_once() {
  local rtt=$1 via_delayline=$2 extra=${3:-}
  start_camsim "$work/camsim.log" --json --port 0 --connections 1 --idle-timeout 60000
  local port=$camsim_port delayline_pid=""
  if $via_delayline; then
    : >"$work/delayline.log"  # an earlier run's port is never read
    python3 bench/delayline.py --target-port "$port" --rtt-ms "$rtt" --rate-mbit "$rate_mbit" \
      >"$work/delayline.log" &
    delayline_pid=$!
    wait_until 10 grep -q listening "$work/delayline.log"
    port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/delayline.log")
  fi
  printf 'ip,channel,file\n127.0.0.1,10,%s\n' "$PWD/$work/R7Z42WRS_wan/firmware.bin" \
    >"$work/one.csv"
  # shellcheck disable=SC2086 # the extra options are words
  "$cli" --batch "$work/one.csv" --port "$port" --report "$work/report.json" $extra 2>/dev/null
  wait_for_exit "$camsim_pid" 60 || true
  [ -n "$delayline_pid" ] && kill "$delayline_pid" && wait "$delayline_pid" 2>/dev/null
  python3 -c 'import json, sys
print(json.load(open(sys.argv[1]))["cameras"][0]["throughputMBps"])' "$work/report.json"
}

# Medians for every round trip; inside a namespace with netem when given "netem".
measure_all() {
  local mode=$1
  for rtt in "${rtts[@]}"; do
    if [ "$mode" = netem ]; then
      tc qdisc replace dev lo root netem delay "$((rtt / 2))ms" rate "${rate_mbit}mbit"
    fi
    local results=()
    for _ in $(seq "$reps"); do
      if [ "$mode" = netem ]; then results+=("$(upload_once "$rtt" false)")
      else results+=("$(upload_once "$rtt" true)"); fi
    done
    median=$(printf '%s\n' "${results[@]}" | sort -g | sed -n "$(((reps + 1) / 2))p")
    printf '%-9s rtt %3d ms  %5d Mbit/s  median %s MB/s  (%s)\n' "$mode" "$rtt" "$rate_mbit" \
      "$median" "${results[*]}"
  done
}

# One upload under --max-rate well below the link's rate (6 MiB/s of 12.5 MB/s), 10 ms round
# trips: the achieved rate should be within 5 % of the cap.
measure_capped() {
  local mode=$1 cap=6M rtt=10 result
  if [ "$mode" = netem ]; then
    tc qdisc replace dev lo root netem delay "$((rtt / 2))ms" rate "${rate_mbit}mbit"
    result=$(upload_once "$rtt" false "--max-rate $cap")
  else
    result=$(upload_once "$rtt" true "--max-rate $cap")
  fi
  awk -v mode="$mode" -v rtt="$rtt" -v got="$result" 'BEGIN {
    cap = 6 * 1048576 / 1e6
    printf "%-9s rtt %3d ms  --max-rate 6M (%.2f MB/s)  achieved %.2f MB/s  %.1f %% of the cap\n",
      mode, rtt, cap, got, 100 * got / cap }'
}

if [ "${1:-}" = --inside-namespace ]; then
  ip link set lo up
  measure_all netem
  measure_capped netem
  exit
fi

scripts/install-deps.sh --test
BUILD_DIR=$build_dir scripts/build.sh -DTESSARO_BUILD_TESTS=OFF
make_sample "$work/R7Z42WRS_wan/firmware.bin" $((20 * 1000 * 1000)) >/dev/null
if [ "$(id -u)" -eq 0 ] && unshare -n sh -c \
  'ip link set lo up && tc qdisc add dev lo root netem delay 1ms' 2>/dev/null; then
  unshare -n "$0" --inside-namespace | tee "$build_dir/bench/wan.txt"
else
  echo "no netem here: the link is bench/delayline.py"
  { measure_all delayline && measure_capped delayline; } | tee "$build_dir/bench/wan.txt"
fi
