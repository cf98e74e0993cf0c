#!/usr/bin/env bash
# Makes every package in dist/ from Release builds of its own: the Debian package (build-pkg/),
# checked by tests/packages/deb_test.sh, and for 32- and 64-bit Windows an installer and a portable
# zip each (build-pkg-win32/, build-pkg-win64/).
#   scripts/package.sh            everything
#   scripts/package.sh --deb      the Debian package only
#   scripts/package.sh --windows  the Windows installers and zips only
# WINDOWS_BUILD_PREFIX=build packs the Windows builds scripts/windows.sh made and tested
# (build-win32/, build-win64/) instead of building its own.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
scripts/install-deps.sh --package
mkdir -p dist

# A second build of unchanged sources costs a cache lookup per file.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Configures a Release build once; a toolchain file is read only by the first configure.
configure() {
  local build_dir=$1
  shift
  if [ -f "$build_dir/CMakeCache.txt" ]; then
    cmake "$build_dir" >/dev/null
  else
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DTESSARO_BUILD_TESTS=OFF \
      "${launcher[@]}" "$@" >/dev/null
  fi
  cmake --build "$build_dir" -j2
}

package() {
  (cd "$1" && cpack -B "$PWD/../dist" >/dev/null)
  rm -rf dist/_CPack_Packages
}

if [ "$what" != --windows ]; then
  echo "== Debian package"
  configure build-pkg
  package build-pkg
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-pkg/CMakeCache.txt)
  tests/packages/deb_test.sh "dist/tessaro_${version}_amd64.deb" "$version"
fi

if [ "$what" != --deb ]; then
  prefix=${WINDOWS_BUILD_PREFIX:-build-pkg}
  for target in win32 win64; do
    if [ "$target" = win32 ]; then arch=i686; else arch=x86_64; fi
    echo "== Windows $target: installer and zip"
    configure "$prefix-$target" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw-$arch.cmake"
    package "$prefix-$target"
  done
fi
ls -l dist/
