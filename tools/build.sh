#!/usr/bin/env bash
# build.sh [dir] [cmake options...]: configures and builds the project into dir.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j "${QORRIN_JOBS:-$(nproc)}"
