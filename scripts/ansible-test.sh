#!/usr/bin/env bash
# Tests the Ansible collection tessaro.camera, offline, with Debian's ansible-core:
#   1. ansible-test sanity, every test it has (see below for the ones that need a virtualenv);
#   2. ansible-lint --profile production over the collection, offline;
#   3. the modules' unit tests, with tessaro-cli faked by what the real one printed;
#   4. the example plays run by ansible-playbook against stand-in cameras on 127.77.x.x;
#   5. the collection packed into dist/ and installed from there.
# Usage: scripts/ansible-test.sh [BUILD_DIR]   (default build; it holds bin/tessaro-cli and
# bin/tessaro-camsim)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build}")
for program in tessaro-cli tessaro-camsim; do
  [ -x "$build/bin/$program" ] || { echo "no $build/bin/$program: build it first" >&2; exit 2; }
done
# Debian's interpreter, which has the python3-* packages; a python3 earlier on PATH may not.
python=/usr/bin/python3
python_version=$($python -c 'import sys; print("%d.%d" % sys.version_info[:2])')
export LC_ALL=C.UTF-8 ANSIBLE_COLLECTIONS_PATH=$root/ansible PYTHONDONTWRITEBYTECODE=1
collection=$root/ansible/ansible_collections/tessaro/camera
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# ansible-test gives some sanity tests (validate-modules, yamllint, pep8, pylint, import,
# ansible-doc, runtime-metadata) a virtualenv of their own and fills it with pip, which needs
# the network. Each such virtualenv is made here instead, from Debian's python3 with its
# packages (python3-voluptuous, yamllint, python3-pycodestyle, pylint), and marked as ready.
prime_sanity_virtualenvs() {
  local output venv
  for _ in $(seq 1 20); do
    if output=$(ansible-test sanity --prime-venvs --python "$python_version" \
      --python-interpreter "$python" --color no 2>&1); then
      return 0
    fi
    venv=$(sed -n 's/^FATAL: Python .* at "\(.*\)\/bin\/python" does not have pip available.*/\1/p' \
      <<<"$output")
    if [ -z "$venv" ]; then
      echo "$output" >&2
      return 1
    fi
    rm -rf "$venv"
    "$python" -m venv --system-site-packages --without-pip "$venv"
    echo ready >"$venv/marker.txt"
    echo '[]' >"$venv/meta.install.json"
    echo true >"$venv/meta.yaml.json"
  done
  echo "ansible-test kept asking for more virtualenvs" >&2
  return 1
}

echo "== ansible-test sanity"
(
  cd "$collection"
  prime_sanity_virtualenvs
  ansible-test sanity --python "$python_version" --python-interpreter "$python" --color no \
    --skip-test pslint
)

# Offline: no schema refresh and no collection installs. The collection's .ansible-lint lets
# one finding through, as a warning, and says why.
echo "== ansible-lint, production profile"
command -v ansible-lint >/dev/null ||
  { echo "no ansible-lint: scripts/install-deps.sh --test installs it" >&2; exit 2; }
(cd "$collection" && ansible-lint --offline --profile production --nocolor -c .ansible-lint)

echo "== unit tests of the modules"
(cd "$root/ansible" && PYTHONPATH=$root/ansible "$python" -m pytest -q -p no:cacheprovider \
  ansible_collections/tessaro/camera/tests/unit)

echo "== plays against stand-in cameras"
TESSARO_BUILD=$build "$python" -m pytest -q -p no:cacheprovider "$root/ansible/integration"

echo "== collection packed into dist/ and installed from there"
scripts/package-ansible.sh
ANSIBLE_COLLECTIONS_PATH=$scratch/installed ansible-galaxy collection install --offline \
  -p "$scratch/installed" dist/tessaro-camera-1.0.0.tar.gz
ANSIBLE_COLLECTIONS_PATH=$scratch/installed ansible-doc tessaro.camera.firmware_upload >/dev/null
echo "ansible tests: all passed"
