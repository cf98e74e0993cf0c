#!/usr/bin/env bash
# What keeping the record costs: a batch of CAMERAS (default 100000) loopback addresses that all
# refuse the connection at once, with --report (a journal line per camera, each on disk before the
# run goes on, the lines of all workers sharing one flush) and without. Prints both wall times and
# their ratio; the journal should cost little beside the run.
#   bench/journal.sh [CAMERAS]   (BUILD_DIR picks the build, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
BUILD_DIR=$build scripts/build.sh -DTESSARO_BUILD_TESTS=OFF
cameras=${1:-100000}
work=$build/bench/journal
rm -rf "$work" && mkdir -p "$work"
head -c 1000 /dev/zero >"$work/R7Z42P_bench.bin"
# 127.x.y.z all reach this machine; port 1 has no listener, so every connect is refused at once.
python3 - "$cameras" >"$work/fleet.csv" <<'PY'
import sys
count = int(sys.argv[1])
print("ip,channel,file")
for n in range(count):
    print(f"127.{1 + n // 65024}.{(n // 254) % 256}.{1 + n % 254},1,R7Z42P_bench.bin")
PY

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true  # every camera fails to connect: exit 3 is the point
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
run=("$build/bin/tessaro-cli" --batch "$work/fleet.csv" --port 1 --jobs 16)
bare=$(seconds "${run[@]}")
rm -f "$work/report.json"
kept=$(seconds "${run[@]}" --report "$work/report.json")
[ -f "$work/report.json" ] || { echo "the run with --report wrote no report" >&2; exit 1; }
printf '%s cameras refusing: %.2f s without --report, %.2f s with (%.2fx)\n' \
  "$cameras" "$bare" "$kept" "$(awk -v a="$bare" -v b="$kept" 'BEGIN { print b / a }')"
