#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# The formatter is clang-format 14 by name: the layout check (scripts/format.sh)
# is tied to that version's options and output.
set -euo pipefail
pkgs=(cmake g++ make libexpat1-dev libgtest-dev coinor-libcbc-dev libjemalloc-dev pkg-config clang libclang-rt-dev clang-format-14)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
