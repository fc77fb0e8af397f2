#!/usr/bin/env bash
# Installs what is missing, builds the project normally and with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs every test in both builds, then fuzzes
# every loader and parser for a minute each (tools/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/tools/install-deps.sh"

# Leaks of system libraries only (the file names each); the test programs add
# the same file themselves, this covers everything else the suites start.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}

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

# About a minute per fuzz target, the targets in parallel; a finding fails the run.
echo "== fuzz"
bash "$root/tools/fuzz.sh" 60 || status=1
exit $status
