#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the project folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh" "$root/build" -DQORRIN_TESTS=OFF -DQORRIN_BENCH=OFF
cd "$root"
exec "$root/build/mandibo" "$@"
