#!/usr/bin/env bash
# Installs what is missing, then lints: every C++ file of the programs (the Linux build with tests
# off) through clang-tidy (the checks in .clang-tidy) and cppcheck (the lint preset, build-lint/),
# and every shell script through shellcheck. Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
shellcheck -x -S warning scripts/*.sh bench/*.sh tests/packages/*.sh .ci/run
cmake --preset lint >/dev/null
# A change to .clang-tidy changes no object file: lint everything again when it differs.
if ! cmp -s .clang-tidy build-lint/linted-with.clang-tidy; then
  cmake --build --preset lint --target clean
fi
cmake --build --preset lint -j"$(nproc)"
cp .clang-tidy build-lint/linted-with.clang-tidy
