#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, headless: once as built, the linters
# (scripts/lint.sh), the Ansible collection's tests, once under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/), the engine tests under valgrind, then the Windows
# builds and their tests under wine (scripts/windows.sh), and last the packages
# (scripts/package.sh: the .deb with its checks; the Windows installers and zips from the builds
# windows.sh tested).
# --quick runs the first pass only.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths in the tests and the wine prefixes hold Korean and Greek names: a system with no UTF-8
# locale set (a fresh one, a root shell under env -i) runs in C.UTF-8.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
  *UTF-8* | *utf8*) ;;
  *) unset LC_ALL && export LANG=C.UTF-8 ;;
esac
quick=false
[ "${1:-}" = "--quick" ] && quick=true

scripts/install-deps.sh --test
export QT_QPA_PLATFORM=offscreen
# Every build folder compiles through ccache: a rebuild of unchanged sources, the sanitizer build's
# included, costs a cache lookup per file. Build folders configured before keep their setting.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache

# Every build goes through the presets of CMakePresets.json, as a developer's does. A warning fails
# the build here, and only here: a developer's own builds keep going.
werror=-DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# Configures, builds and tests one preset.
preset() {
  cmake --preset "$1" "$werror" >/dev/null
  cmake --build --preset "$1" -j"$(nproc)"
  ctest --preset "$1" -j"$(nproc)"
}

echo "== tests"
preset dev
$quick && exit 0

echo "== lint: clang-tidy, cppcheck, shellcheck"
scripts/lint.sh

echo "== the Ansible collection: sanity, unit tests, plays against stand-in cameras"
scripts/ansible-test.sh build

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
preset sanitize

echo "== engine tests under valgrind"
scripts/valgrind.sh

echo "== Windows: 32- and 64-bit builds, their tests under wine, the native dialog"
scripts/windows.sh

echo "== packages: the .deb, checked and lintian-clean; the Windows installers and zips"
WINDOWS_BUILD_PREFIX=build scripts/package.sh
