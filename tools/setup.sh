#!/usr/bin/env bash
# Installs the Debian packages the project builds with, only those that are missing.
set -euo pipefail
packages=(cmake g++ make pkg-config libpugixml-dev libicu-dev libgtest-dev libgmock-dev
          libbenchmark-dev libcli11-dev libreadline-dev libssl-dev clang libclang-rt-dev
          # The Windows pass: the 32-bit cross compiler, widl, Wine with its 32-bit part, Wine's
          # IDL files, and an X server for Wine's windows.
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools wine wine32:i386
          libwine-dev xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  # Wine's 32-bit part comes from the i386 architecture; installing it upgrades some amd64
  # packages to the versions it matches.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# pugixml's own source: every build compiles it (cmake/pugixml.cmake).
bash "$(dirname "$0")/fetch-pugixml.sh"
