#!/usr/bin/env bash
# Installs what is missing, builds the project normally and with AddressSanitizer
# and UndefinedBehaviorSanitizer, runs every test in both builds, runs the tests
# that start threads once more under ThreadSanitizer, then fuzzes every loader
# and parser for a minute each (tools/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$root/tools/install-deps.sh"

# Leaks of system libraries only (the file names each); the test programs add
# the same file themselves, this covers everything else the suites start. gcc
# 12's __tls_get_addr interception misreads some dynamic TLS blocks and crashes
# the end-of-run leak check now and then: it stays off.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:intercept_tls_get_addr=0}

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

# ThreadSanitizer, for the tests that start threads: the tracked heap's thread
# caches, the job thread and its queue, the console's wait for it, the
# interpreter's and file system's per-thread state, bug class reads and world
# loads. Only the four programs that hold them are built. A race fails its
# test (TSan exits with 66).
tsan_programs=(test_source_base test_engine_core test_game_entities test_game_app)
tsan_tests='^(cCachedHeapTest|cCachedHeapEndTest|cGlobalHeapTest|cJobsTest|cConsoleTest|cInterpreterTest|cFileSystemTest|cQorrinResetTest|cQorrinStartTest|ceBugClassLoadTest|cGameLoadTest|cSaveGameTest)[.]'
echo "== build build-tsan"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORRIN_TSAN=ON -DQORRIN_BENCH=OFF >/dev/null
cmake --build "$root/build-tsan" -j "$jobs" --target "${tsan_programs[@]}"
echo "== test build-tsan"
# gcc 12's ThreadSanitizer cannot map its shadow memory under the address-space
# randomisation of newer kernels: run without it where setarch allows.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi
(cd "$root/build-tsan" && "${norandom[@]}" ctest --output-on-failure -j "$jobs" --timeout 900 -R "$tsan_tests") || status=1

# About a minute per fuzz target, the targets in parallel; a finding fails the run.
echo "== fuzz"
bash "$root/tools/fuzz.sh" 60 || status=1
# The inputs earlier findings were made from, each once through its target (clang's
# sanitizers see faults that the normal suite's gcc build runs past).
bash "$root/tools/fuzz.sh" --regressions || status=1
exit $status
