#!/usr/bin/env bash
# Installs what is missing, then lints: every C++ file the Linux build compiles through clang-tidy
# (the checks in .clang-tidy) and cppcheck (the lint preset, build-lint/), and every shell script
# through shellcheck. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
shellcheck -x -S warning scripts/*.sh bench/*.sh tests/packages/*.sh
cmake --preset lint >/dev/null
cmake --build --preset lint -j"$(nproc)"
