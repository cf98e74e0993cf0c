#!/usr/bin/env bash
# Packs the Ansible collection tessaro.camera into dist/tessaro-camera-VERSION.tar.gz.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p dist
ansible-galaxy collection build ansible/ansible_collections/tessaro/camera \
  --output-path dist --force
