#!/usr/bin/env bash
# Installs the independent spreadsheet programs the peer checks compare with (LibreOffice
# Calc and Gnumeric), only when they are missing.
set -euo pipefail
packages=()
command -v soffice >/dev/null || packages+=(libreoffice-calc)
command -v ssconvert >/dev/null || packages+=(gnumeric)
((${#packages[@]} == 0)) && exit 0
sudo=()
(($(id -u) != 0)) && sudo=(sudo)
echo "installing ${packages[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${packages[@]}" >/dev/null
