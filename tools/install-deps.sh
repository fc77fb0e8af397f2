#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building, running and testing
# need, skipping what is already installed. Safe to run again. Not as root it
# goes through sudo; without sudo it prints the command to run as root and fails.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  libsdl2-dev libvorbis-dev libogg-dev libstb-dev
  libgl1-mesa-dri libegl-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev libmimalloc-dev libbox2d-dev
  libfreetype-dev fonts-dejavu-core
  tcl tcl-dev liblua5.4-dev xvfb clang libclang-rt-14-dev
  libx11-6 libxtst6
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: missing Debian packages: ${missing[*]}" >&2
    echo "Not root and no sudo: install them as root (for example after 'su -') with" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    echo "then run this again." >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
