#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building, running and testing
# need, skipping what is already installed. Safe to run again.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  libsdl2-dev libvorbis-dev libogg-dev libstb-dev
  libgl1-mesa-dri libegl-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev libbox2d-dev
  libfreetype-dev fonts-dejavu-core
  tcl xvfb clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
