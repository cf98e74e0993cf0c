#!/usr/bin/env bash
# Installs what is missing, cross-builds Tessaro for 32-bit and 64-bit Windows with mingw-w64
# (build-win32/, build-win64/, executables in bin/), runs the Windows tests under wine (wine for
# 32-bit, wine64 for 64-bit; on a machine that runs no 32-bit program, the 64-bit build only),
# uploads from a path with Korean folder names through tessaro-cli.exe to the Linux stand-in
# camera, alone and as a batch of three, checks every program's resources, drives the native
# dialog and the fleet window under Xvfb (scripts/windows-dialog.sh, scripts/windows-fleet.sh)
# and writes dist/tessaro-<version>-win32.zip and -win64.zip, each with an installer beside it
# (-setup.exe) that it installs and uninstalls silently, side by side with the other and over an
# installed copy (scripts/windows-installer.sh); README.txt's examples run too
# (scripts/windows-readme.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
scripts/install-deps.sh --windows

use_wine_prefix
# Stand-in cameras still running when this ends, however it ends, end with it.
trap 'jobs -p | xargs -r kill 2>/dev/null || true' EXIT
mkdir -p dist

# Some kernels, in some virtual machines, run no 32-bit program at all, and wine's 32-bit loader
# is one. There the 32-bit build is still made and packaged, and everything that runs a program
# runs with the 64-bit build.
tested=(win32 win64)
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  tested=(win64)
  echo "== this machine's kernel runs no 32-bit program: win32 is built and packaged, not run"
fi
for target in win32 win64; do
  wine=$(wine_for "$target")
  echo "== Windows $target: build"
  # CMakePresets.json: toolchain, emulator, Release with tests, in build-win32/ or build-win64/.
  cmake --preset "$target" >/dev/null
  cmake --build --preset "$target" -j"$(nproc)"
  if [[ " ${tested[*]} " == *" $target "* ]]; then
    echo "== Windows $target: tests under $(basename "$wine")"
    # The native windows' tests open real windows.
    with_display ctest --preset "$target"
  fi
  (cd "build-$target" && cpack -B "$PWD/../dist" >/dev/null)
  rm -rf dist/_CPack_Packages
done

# ---- tessaro-cli.exe to the stand-in camera, from folders named in Korean ----
[ -x build/bin/tessaro-camsim ] || { scripts/install-deps.sh; scripts/build.sh -DTESSARO_BUILD_TESTS=OFF; }
work=build-wine-e2e
rm -rf "$work"
folder="$PWD/$work/펌웨어/R7Z42WRS_카메라"
sample="$folder/이미지.bin"
expected_sha=$(make_sample "$sample" 300000)
# A hung upload fails its check after this many seconds instead of holding up the whole run.
cli_limit=120

status=0
for target in "${tested[@]}"; do
  wine=$(wine_for "$target")
  log="$work/camsim-$target.log"
  start_camsim "$log" --json --port 0 --connections 1 --idle-timeout 20000 ||
    { status=1; continue; }
  cli_status=0
  timeout "$cli_limit" "$wine" "build-$target/bin/tessaro-cli.exe" --ip 127.0.0.1 \
    --port "$camsim_port" --channel 10 --expect-sha256 "$expected_sha" \
    "$(windows_path "$sample")" 2>"$work/cli-$target.err" || cli_status=$?
  # The stand-in ends after its one connection.
  wait_for_exit "$camsim_pid" 30 || true
  if [ "$cli_status" -eq 0 ] && [ "$(count_frames file_sha256="$expected_sha" channel_byte=16 \
    model_code=3 length_field=300002 -- "$log")" -eq 1 ]; then
    echo "$target tessaro-cli.exe: byte-exact frame from a Korean path"
  else
    echo "$target tessaro-cli.exe: FAILED (exit $cli_status)"
    cat "$work/cli-$target.err" "$log"
    status=1
  fi
done

# ---- a batch: one file to three stand-ins on 127.0.0.2-4 at once, CSV beside it ----
printf 'ip,channel,file\r\n127.0.0.2,1,이미지.bin\r\n127.0.0.3,a,이미지.bin\r\n127.0.0.4,10,이미지.bin\r\n' \
  >"$folder/fleet.csv"
for target in "${tested[@]}"; do
  wine=$(wine_for "$target")
  camsims=()
  port=0
  for camera in 2 3 4; do
    start_camsim "$work/batch-$target-$camera.log" --json --bind "127.0.0.$camera" --port "$port" \
      --connections 1 --idle-timeout 20000 || break
    camsims+=("$camsim_pid")
    port=$camsim_port
  done
  if [ "${#camsims[@]}" -ne 3 ]; then
    echo "$target tessaro-cli.exe --batch: FAILED: three stand-ins could not share a port"
    for pid in "${camsims[@]}"; do wait_for_exit "$pid" 0 || true; done
    status=1
    continue
  fi
  cli_status=0
  timeout "$cli_limit" "$wine" "build-$target/bin/tessaro-cli.exe" \
    --batch "$(windows_path "$folder/fleet.csv")" --jobs 3 --port "$port" \
    --expect-sha256 "$expected_sha" --report "$(windows_path "$PWD/$work/report-$target.json")" \
    2>"$work/batch-$target.err" || cli_status=$?
  for pid in "${camsims[@]}"; do wait_for_exit "$pid" 30 || true; done
  frames=$(count_frames file_sha256="$expected_sha" -- "$work"/batch-"$target"-*.log)
  delivered=$(count_delivered "$work/report-$target.json")
  if [ "$cli_status" -eq 0 ] && [ "$frames" -eq 3 ] &&
    [ "$delivered" -eq 3 ]; then
    echo "$target tessaro-cli.exe --batch: three byte-exact frames at once, reported delivered"
  else
    echo "$target tessaro-cli.exe --batch: FAILED (exit $cli_status)"
    cat "$work/batch-$target.err" "$work"/batch-"$target"-*.log
    status=1
  fi
done

# ---- resources: a version, a manifest and icon 128 in every program; the dialogs from the templates ----
# One string of a program's version resource: its UTF-16 read as lines, the value after the key.
version_string() {  # file key
  wrestool -x --raw --type=16 "$1" | iconv -f utf-16le -t utf-8 | tr '\0' '\n' | grep -v '^$' |
    awk -v key="$2" 'index($0, key) && substr($0, length($0) - length(key) + 1) == key {
      getline; print; exit }'
}
for target in win32 win64; do
  resources_ok=true
  file_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build-$target/CMakeCache.txt" | sed 's/\./, /g')
  for program in tessaro tessaro-cli tessaro-fleet; do
    file=build-$target/bin/$program.exe
    listing=$(wrestool -l "$file")
    grep -q -e '--type=16 ' <<<"$listing" && grep -q -e '--type=14 --name=128 ' <<<"$listing" ||
      { echo "$target $program.exe: no version resource or no icon 128"; resources_ok=false; }
    # The same names in every program's version resource, as Explorer's Details tab shows them.
    for pair in "CompanyName=Tessaro" "InternalName=$program" "OriginalFilename=$program.exe" \
      "ProductName=Tessaro" "FileVersion=$file_version"; do
      value=$(version_string "$file" "${pair%%=*}")
      [ "$value" = "${pair#*=}" ] ||
        { echo "$target $program.exe: ${pair%%=*} is '$value', not '${pair#*=}'"; resources_ok=false; }
    done
    version_string "$file" LegalCopyright | grep -q '^Copyright (C) [0-9]\{4\} ' ||
      { echo "$target $program.exe: no LegalCopyright"; resources_ok=false; }
    # Without asInvoker a 32-bit program's writes under Program Files are silently redirected.
    manifest=$(wrestool -x --raw --type=24 --name=1 "$file" || true)
    grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" &&
      grep -q '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' <<<"$manifest" ||
      { echo "$target $program.exe: no manifest with asInvoker and supportedOS"; resources_ok=false; }
  done
  listing=$(wrestool -l "build-$target/bin/tessaro.exe")
  for resource in '--type=5 --name=100 ' '--type=5 --name=102 ' '--type=6 --name=7 ' \
    '--type=240 --name=102 '; do
    grep -q -e "$resource" <<<"$listing" || { echo "$target tessaro.exe: no $resource"; resources_ok=false; }
  done
  # The dialog's icon 128 holds its 32x32 and 16x16 images in 16 colours; the fleet window's and
  # tessaro-cli's hold full-colour ones up to 256x256, as Explorer and a high-DPI screen ask for.
  wrestool -x --type=14 --name=128 "build-$target/bin/tessaro.exe" >"$work/icon-$target.ico"
  icons=$(icotool -l "$work/icon-$target.ico" || true)
  for size in 32 16; do
    grep -q -e "--width=$size --height=$size --bit-depth=4 " <<<"$icons" ||
      { echo "$target tessaro.exe: icon 128 has no 16-colour ${size}x$size image"; resources_ok=false; }
  done
  for program in tessaro-fleet tessaro-cli; do
    wrestool -x --type=14 --name=128 "build-$target/bin/$program.exe" >"$work/icon-$target-$program.ico"
    icons=$(icotool -l "$work/icon-$target-$program.ico" || true)
    for size in 16 32 48 256; do
      grep -q -e "--width=$size --height=$size --bit-depth=32 " <<<"$icons" ||
        { echo "$target $program.exe: icon 128 has no ${size}x$size full-colour image"; resources_ok=false; }
    done
  done
  if $resources_ok; then
    echo "$target: every program has a version (one naming pattern), a manifest and icon 128 (up to 256x256 for the fleet window and the CLI); the dialogs, strings and DLGINIT are resources"
  else
    status=1
  fi
done

TESSARO_DIALOG_TARGET=${tested[0]} scripts/windows-dialog.sh || status=1
TESSARO_FLEET_TARGET=${tested[0]} scripts/windows-fleet.sh || status=1
for target in "${tested[@]}"; do scripts/windows-readme.sh "$target" || status=1; done

# ---- the installers: silent install under wine, the installed tessaro-cli.exe, silent uninstall ----
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win64/CMakeCache.txt)
for target in "${tested[@]}"; do
  scripts/windows-installer.sh "$target" "$version" || status=1
done
# Both copies side by side, and an upgrade cancelled on its first page.
if [ "${#tested[@]}" -eq 2 ]; then scripts/windows-installer.sh both "$version" || status=1; fi
scripts/windows-installer.sh upgrade "$version" || status=1
# The installers' own icon: full colour up to 256x256, as the fleet window's.
for installer in dist/*-setup.exe; do
  wrestool -x --type=14 "$installer" >"$work/installer.ico"
  icons=$(icotool -l "$work/installer.ico" || true)
  for size in 16 32 48 256; do
    grep -q -e "--width=$size --height=$size --bit-depth=32 " <<<"$icons" ||
      { echo "$installer: its icon has no ${size}x$size full-colour image"; status=1; }
  done
done
ls -l dist/*.zip dist/*-setup.exe
exit "$status"
