#!/usr/bin/env bash
# Checks a built tessaro .deb as a user gets it: its metadata, the files it installs, stripped
# programs that answer --version with the package's version, manual pages with their written
# sections, and lintian without errors.
#   tests/packages/deb_test.sh dist/tessaro_VERSION_amd64.deb VERSION
set -euo pipefail
deb=$1
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tessaro ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), not $version"
[ "$(field Architecture)" = amd64 ] || fail "architecture $(field Architecture)"
# dpkg-shlibdeps found what the programs link: the C library, Qt and OpenSSL among them.
for library in libc6 libstdc++6 libqt6widgets6 libssl3; do
  [[ ", $(field Depends)" == *", $library "* ]] || fail "Depends lacks $library: $(field Depends)"
done

dpkg-deb -x "$deb" "$root"
expected=(
  usr/bin/tessaro usr/bin/tessaro-fleet usr/bin/tessaro-cli usr/bin/tessaro-camsim
  usr/share/applications/tessaro.desktop usr/share/applications/tessaro-fleet.desktop
  usr/share/icons/hicolor/16x16/apps/tessaro.png usr/share/icons/hicolor/32x32/apps/tessaro.png
  usr/share/man/man1/tessaro.1.gz usr/share/man/man1/tessaro-fleet.1.gz
  usr/share/man/man1/tessaro-cli.1.gz usr/share/man/man1/tessaro-camsim.1.gz
  usr/share/doc/tessaro/copyright usr/share/doc/tessaro/changelog.gz
  usr/share/doc/tessaro/protocol.md
)
for path in "${expected[@]}"; do
  [ -f "$root/$path" ] || fail "missing /$path"
done

for program in tessaro tessaro-fleet tessaro-cli tessaro-camsim; do
  binary="$root/usr/bin/$program"
  [ -f "$binary" ] || continue
  # Stripped: the debug symbols stay out of the package.
  if readelf -S "$binary" | grep -qE '\.(debug_info|symtab)\b'; then fail "$program is not stripped"; fi
  # No display either: the windows answer --version without one.
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" --version 2>/dev/null) ||
    fail "$program --version exits $?"
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer'"
  page="$root/usr/share/man/man1/$program.1.gz"
  [ -f "$page" ] || continue
  for section in NAME SYNOPSIS '"EXIT STATUS"' '"SEE ALSO"'; do
    zcat "$page" | grep -q "^\.SH $section" || fail "$program(1) has no $section section"
  done
  zcat "$page" | grep -q "$program $version" || fail "$program(1) does not name version $version"
done

zcat "$root/usr/share/doc/tessaro/changelog.gz" | head -1 | grep -q "^tessaro ($version)" ||
  fail "the changelog does not start with version $version"

# Errors fail; warnings are shown.
lintian --allow-root --fail-on error "$deb" || fail "lintian reports errors"

[ "$failures" -eq 0 ] && echo "$(basename "$deb"): metadata, files, versions, manual pages, lintian: ok"
[ "$failures" -eq 0 ]
