#!/usr/bin/env bash
# Installs the Debian packages the project builds with, only those that are missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libpugixml-dev libicu-dev libgtest-dev libgmock-dev
          libbenchmark-dev libcli11-dev libreadline-dev libssl-dev clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# pugixml's own source: every build compiles it (cmake/pugixml.cmake).
bash "$(dirname "$0")/fetch-pugixml.sh"
