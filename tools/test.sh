#!/usr/bin/env bash
# Installs what is missing, builds the project normally and with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test in both builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/tools/install-deps.sh"

status=0
run_suite() {
  local dir=$1
  shift
  echo "== build $(basename "$dir")"
  bash "$root/tools/build.sh" "$dir" "$@"
  echo "== test $(basename "$dir")"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
}

run_suite "$root/build"
run_suite "$root/build-asan" -DQORRIN_SANITIZE=ON -DQORRIN_BENCH=OFF
exit $status
