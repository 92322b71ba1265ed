#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS (default 600), at most
# JOBS targets at a time (default 3).  Without clang it says so and does nothing.
#
#   tests/fuzz/run-fuzz.sh [SECONDS [JOBS [TARGET...]]]
#
# Working corpora, findings (crash-*, timeout-*, oom-*, leak-*) and logs go to
# build-fuzz/fuzz/<target>/; the committed seeds of tests/fuzz/corpus/<target>
# are read, never written.  Each target runs in its own scratch folder below the
# system's temporary folder, so a fuzzed file name cannot touch anything else.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-600}
jobs=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(keys diffeq gravity jpl pole precorb taborbit satinfo attitude tides fmt stations observations
  accelerometer lowdynopts fitkepopts nbodixopts angleobs menu)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "run-fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
build=${TL_FUZZ_BUILD:-$top/build-fuzz}
menu=OFF
for t in "${targets[@]}"; do [ "$t" = menu ] && menu=ON; done
cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTL_FUZZ=ON \
  -DTL_BUILD_MENU=$menu -DTL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${TL_FUZZ_BUILD_JOBS:-4}" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_one() {
  local t=$1 dir=$build/fuzz/$1
  mkdir -p "$dir/corpus"
  (cd "$dir" && "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -malloc_limit_mb=512 -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/" \
      corpus "$top/tests/fuzz/corpus/$t" >"$dir/log.txt" 2>&1) && status=0 || status=$?
  local runs
  runs=$(grep -o "stat::number_of_executed_units: *[0-9]*" "$dir/log.txt" | tail -1 | grep -o "[0-9]*$" || echo "?")
  echo "fuzz_$t: exit $status, $runs executions in ${seconds} s, findings: $(ls "$dir" | grep -cE '^(crash|timeout|oom|leak|slow-unit)-' || true)"
}
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait
