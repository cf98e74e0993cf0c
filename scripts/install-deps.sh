#!/usr/bin/env bash
# Installs the Debian 12 packages Tessaro needs; skips what is there.
#   scripts/install-deps.sh            what building and running need
#   scripts/install-deps.sh --test     everything scripts/test.sh uses, at once: also the tests',
#                                      fuzzers' and benchmarks' tools, the packaging tools and the
#                                      Windows builds' (the i386 architecture, wine, mingw-w64)
#   scripts/install-deps.sh --windows  the mingw-w64 cross compilers, wine and the dialog's test tools
#   scripts/install-deps.sh --package  what scripts/package.sh needs for the .deb and the installers
set -euo pipefail

build_tools=(
  cmake g++ make pkg-config
  libcli11-dev nlohmann-json3-dev libssl-dev
  qt6-base-dev qt6-translations-l10n qt6-l10n-tools fonts-nanum
)
test_tools=(
  libgtest-dev libgmock-dev
  xvfb xauth imagemagick socat
  clang libclang-rt-14-dev valgrind python3 time
  ansible-core python3-venv python3-pytest python3-voluptuous python3-pycodestyle pylint
  yamllint shellcheck clang-tidy cppcheck ansible-lint git
)
windows_tools=(
  cmake make libcli11-dev nlohmann-json3-dev googletest
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  wine wine64 wine32:i386
  xvfb xauth xdotool xclip imagemagick fonts-nanum iproute2 icoutils
  nsis
)
# Manual pages, the .deb and its checks, the Windows installers; a compiler cache for the rebuilds.
package_tools=(help2man dpkg-dev fakeroot lintian nsis g++-mingw-w64-i686-posix
  g++-mingw-w64-x86-64-posix ccache)

case "${1:-}" in
  --test) packages=("${build_tools[@]}" "${test_tools[@]}" "${windows_tools[@]}" "${package_tools[@]}") ;;
  --windows) packages=("${windows_tools[@]}") ;;
  --package) packages=("${build_tools[@]}" "${package_tools[@]}") ;;
  *) packages=("${build_tools[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
  [[ " ${missing[*]} " == *" $package "* ]] && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# wine32 is a package of the i386 architecture.
add_i386=false
if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  add_i386=true
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing, and installing them needs root. As root, run:" >&2
    $add_i386 && echo "  dpkg --add-architecture i386" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "then run this command again." >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "installing ${#missing[@]} Debian packages (this takes a few minutes, quietly): ${missing[*]}"
if $add_i386; then "${as_root[@]}" dpkg --add-architecture i386; fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
