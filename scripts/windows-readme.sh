#!/usr/bin/env bash
# Runs every command README.txt shows for Tessaro's own programs under wine, as a technician
# would type it into a command prompt in the folder of the zip:
#   scripts/windows-readme.sh [win32|win64]   (default win64; the build in build-TARGET/)
# The firmware file the examples name is made at that path in the wine prefix's C: drive. The
# examples' camera address is a documentation address no test may reach: each upload goes to a
# stand-in camera on 127.0.0.1 instead (the address replaced, its port added), which must receive
# one complete frame of that file, its model and channel. --version and --help must answer on
# the command line's own output. certutil and Get-FileHash belong to Windows, not to Tessaro.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

use_wine_prefix
target=${1:-win64}
wine=$(wine_for "$target")
bin="build-$target/bin"
readme="build-$target/packaging/README.txt"
work=$PWD/build-wine-e2e/readme
rm -rf "$work"
mkdir -p "$work"
camsim_pid=""
trap 'kill "$camsim_pid" 2>/dev/null || true' EXIT

# C:\Firmware\R7Z42WRS_\image.bin, as the examples name it.
windows_file='C:\Firmware\R7Z42WRS_\image.bin'
firmware="$WINEPREFIX/drive_c/Firmware/R7Z42WRS_/image.bin"
sha=$(make_sample "$firmware" 100000)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build-$target/CMakeCache.txt")

# The examples: indented lines that call one of the programs.
mapfile -t examples < <(tr -d '\r' <"$readme" | sed -n 's/^ \{4,\}\(tessaro[-a-z]*\.exe .*\)$/\1/p')
[ "${#examples[@]}" -ge 4 ] || { echo "FAILED: README.txt shows ${#examples[@]} examples"; exit 1; }

status=0
for example in "${examples[@]}"; do
  read -r -a words <<<"$example"
  program=${words[0]}
  arguments=("${words[@]:1}")
  expect_frame=0
  for i in "${!arguments[@]}"; do
    case "${arguments[$i]}" in
      192.0.2.*) arguments[i]=127.0.0.1 && expect_frame=1 ;;
      "<the") arguments[i]=$sha ;;
      64 | hex | "digits>") arguments[i]="" ;;
    esac
  done
  filled=()
  for argument in "${arguments[@]}"; do [ -z "$argument" ] || filled+=("$argument"); done
  if [ "$expect_frame" -eq 1 ]; then
    log="$work/camsim.log"
    start_camsim "$log" --json --bind 127.0.0.1 --port 0 --connections 1 --idle-timeout 20000
    filled+=(--port "$camsim_port")
  fi
  output=$(cd "$bin" && timeout 120 "$wine" "$program" "${filled[@]}" 2>"$work/stderr" | tr -d '\r') ||
    { echo "FAILED: $example exits $?"; cat "$work/stderr"; status=1; }
  if [ "$expect_frame" -eq 1 ]; then
    wait_for_exit "$camsim_pid" 30 || true
    frames=$(count_frames file_sha256="$sha" model_code=3 channel_byte=16 -- "$log")
    if [ "$frames" -eq 1 ]; then
      echo "$target README.txt: '$example' sent $windows_file, model 3, channel 0x10"
    else
      echo "$target README.txt: FAILED: '$example' sent $frames complete frames"
      cat "$log" "$work/stderr"
      status=1
    fi
  elif [[ " ${filled[*]} " == *" --version "* ]]; then
    if [ "$output" = "${program%.exe} $version" ]; then
      echo "$target README.txt: '$example' says '$output'"
    else
      echo "$target README.txt: FAILED: '$example' says '$output'"
      status=1
    fi
  elif [[ " ${filled[*]} " == *" --help "* ]]; then
    if grep -q "^Usage: $program" <<<"$output"; then
      echo "$target README.txt: '$example' shows its usage"
    else
      echo "$target README.txt: FAILED: '$example' shows '$output'"
      status=1
    fi
  else
    echo "$target README.txt: FAILED: no check for '$example'"
    status=1
  fi
done
exit "$status"
