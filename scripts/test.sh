#!/usr/bin/env bash
# Installs what is missing, builds the project and runs every test; then builds the
# computation programs under AddressSanitizer and UndefinedBehaviorSanitizer and runs their tests.
# At the end it prints the time of each phase and the slowest tests of both runs
# (scripts/slowest-tests.sh), so that a change sees what its tests cost.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# The processors this process may use (nproc follows taskset and containers).
jobs=$(nproc)

phases=()
phase() {  # phase NAME COMMAND...: runs COMMAND and notes how long it took
  local name=$1 start=$SECONDS
  shift
  "$@"
  phases+=("$(printf '%-18s %5d s' "$name" $((SECONDS - start)))")
}
# The tests of the last CTest run in build folder $1 that passed ("Test Passed.") and that
# ran at all (each has a "Test time" line; a skipped test has no "Test Passed." line).
passed() { grep -c '^Test Passed' "$1/Testing/Temporary/LastTest.log" || true; }
ran() { grep -c '^Test time = ' "$1/Testing/Temporary/LastTest.log" || true; }

phase "normal build" bash "$top/scripts/build.sh" "$top/build"
phase "normal tests" bash -c "cd '$top/build' && ctest --output-on-failure --timeout 600 -j $jobs"

phase "sanitizer build" bash "$top/scripts/build.sh" "$top/build-asan" -DTL_SANITIZE=ON -DTL_BUILD_MENU=OFF \
  -DTL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
phase "sanitizer tests" bash -c "cd '$top/build-asan' && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --timeout 600 -j $jobs"

echo
echo "Phases on $jobs processors:"
printf '  %s\n' "${phases[@]}"
bash "$top/scripts/slowest-tests.sh" -n 15 "$top/build" "$top/build-asan" || true
# Both runs passed whole (ctest ends this script at its first failure); a skipped test
# (one whose data are absent) is neither.
p=$(( $(passed "$top/build") + $(passed "$top/build-asan") ))
all=$(( $(ran "$top/build") + $(ran "$top/build-asan") ))
echo "ctest: $p passed, 0 failed, $((all - p)) skipped"
