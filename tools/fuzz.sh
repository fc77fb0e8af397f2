#!/usr/bin/env bash
# fuzz.sh [seconds-per-target]: builds the libFuzzer targets with clang into
# build-fuzz and runs every target for that long (default 60), several at once,
# each growing its corpus in build-fuzz/corpus/<target> from the generated
# seeds in build-fuzz/seeds/<target>. Prints per target the inputs run, the
# inputs run per second and the coverage reached (libFuzzer's cov: and ft:);
# exits non-zero when a target
# found a crash, leak or timeout, naming the reproducer.
# fuzz.sh --regressions: runs every committed input of tests/fuzz/regressions/
# once through its target instead.
# QORRIN_FUZZ_DIR sets the build folder, QORRIN_FUZZ_JOBS the targets run at once (6),
# QORRIN_FUZZ_SCRATCH the folder of the harnesses' scratch folders (/dev/shm where it is
# memory). tests/fuzz/<target>.options holds a target's own libFuzzer options.
# Run by hand, a target needs absolute paths: the harnesses change the working folder.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${QORRIN_FUZZ_DIR:-$root/build-fuzz}
jobs=${QORRIN_FUZZ_JOBS:-6}
mode=fuzz
seconds=60
case "${1:-}" in
  --regressions) mode=regressions ;;
  "") ;;
  *[!0-9]*) echo "usage: fuzz.sh [seconds-per-target] | --regressions" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac

echo "== build $(basename "$dir")"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQORRIN_FUZZ=ON -DQORRIN_TESTS=OFF -DQORRIN_BENCH=OFF >/dev/null || exit 1
cmake --build "$dir" -j "${QORRIN_JOBS:-$(nproc)}" --target fuzz_all >/dev/null || {
  cmake --build "$dir" -j 1 --target fuzz_all 2>&1 | tail -40
  exit 1
}

targets=()
for binary in "$dir"/fuzz/fuzz_*; do
  name=$(basename "$binary")
  [ "$name" = fuzz_seeds ] || targets+=("$name")
done

# The TLS setting: see tools/test.sh.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The harnesses make their scratch folders in $TMPDIR. They go in memory where the machine has
# it, whatever TMPDIR the caller (a CI runner) set, since every safe rewrite syncs its file;
# QORRIN_FUZZ_SCRATCH names another folder.
scratch=${QORRIN_FUZZ_SCRATCH:-}
if [ -z "$scratch" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
  scratch=/dev/shm
fi
scratch=${scratch:-${TMPDIR:-/tmp}}
export TMPDIR=$scratch
echo "== scratch folders in $scratch ($(stat -f -c %T "$scratch" 2>/dev/null || echo unknown))"

if [ "$mode" = regressions ]; then
  status=0
  passed=0
  failed=0
  for name in "${targets[@]}"; do
    inputs=("$root"/tests/fuzz/regressions/"$name"/*)
    [ -e "${inputs[0]}" ] || continue
    if "$dir/fuzz/$name" "${inputs[@]}" >"$dir/$name-regressions.log" 2>&1; then
      echo "$name: ${#inputs[@]} regression input(s) pass"
      passed=$((passed + ${#inputs[@]}))
    else
      failed=$((failed + 1))
      echo "$name: a regression input fails (log: $dir/$name-regressions.log)"
      tail -30 "$dir/$name-regressions.log"
      status=1
    fi
  done
  echo "regressions: $passed passed, $failed failed"
  exit $status
fi

rm -rf "$dir/seeds"
"$dir/fuzz/fuzz_seeds" "$dir/seeds" || exit 1
mkdir -p "$dir/corpus" "$dir/logs" "$dir/findings"

run_target() {
  local name=$1
  local corpus=$dir/corpus/$name findings=$dir/findings/$name
  mkdir -p "$corpus" "$findings"
  local dictionary=() options=()
  [ -f "$root/tests/fuzz/$name.dict" ] && dictionary=(-dict="$root/tests/fuzz/$name.dict")
  # A target's own libFuzzer options, one a line ('#' starts a comment).
  [ -f "$root/tests/fuzz/$name.options" ] && mapfile -t options < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/tests/fuzz/$name.options")
  "$dir/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "${dictionary[@]}" "${options[@]}" "$corpus" "$dir/seeds/$name" >"$dir/logs/$name.log" 2>&1
  echo $? >"$dir/logs/$name.status"
}

# Inputs a second depend on what else the machine runs: its load goes beside them.
echo "== fuzz ${#targets[@]} targets for ${seconds}s each, $jobs at once (load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null))"
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait

status=0
passed=0
failed=0
for name in "${targets[@]}"; do
  log=$dir/logs/$name.log
  code=$(cat "$dir/logs/$name.status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  coverage=$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  if [ "$code" = 0 ]; then
    printf '%-20s ok       runs: %-10s inputs/s: %-7s %s\n' "$name" "${runs:-?}" "${rate:-?}" "${coverage:-cov: ? ft: ?}"
    passed=$((passed + 1))
  else
    status=1
    failed=$((failed + 1))
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    printf '%-20s FINDING  runs: %-10s inputs/s: %-7s %s\n' "$name" "${runs:-?}" "${rate:-?}" "${coverage:-cov: ? ft: ?}"
    echo "  reproducer: ${reproducer:-none written} (log: $log)"
    grep -m1 -E 'ERROR: |runtime error|Fuzz check failed|Tracked heap' "$log" | sed 's/^/  /'
  fi
done
echo "fuzz: $passed passed, $failed failed (load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null))"
exit $status
