#!/usr/bin/env bash
# slowest-tests.sh [BUILD_DIR...] [-n N]: the N slowest tests (default 25) of the last CTest run
# in each build folder (default build/ and build-asan/ of the checkout), with each test's share
# of the folder's summed test time, so that a change sees what its tests cost in CI.
# Reads CTest's own log of the run (Testing/Temporary/LastTest.log).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
n=25
dirs=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) n=${2:?"-n needs a number"}; shift 2 ;;
    -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) dirs+=("$1"); shift ;;
  esac
done
case "$n" in ''|*[!0-9]*) echo "slowest-tests.sh: -n takes a whole number, not '$n'" >&2; exit 1 ;; esac
[ ${#dirs[@]} -gt 0 ] || dirs=("$top/build" "$top/build-asan")
status=0
for dir in "${dirs[@]}"; do
  log=$dir/Testing/Temporary/LastTest.log
  if [ ! -r "$log" ]; then
    echo "slowest-tests.sh: no CTest run in $dir ($log not found)" >&2
    status=1
    continue
  fi
  echo "== $dir"
  # LastTest.log names each test on a line "K/N Test: NAME" and ends its record with
  # "Test time =   S sec".
  awk -v n="$n" '
    /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; next }
    /^Test time = / && name != "" { t[name] = $4; total += $4; count++; name = ""; next }
    END {
      if (count == 0) { print "   no test times in the log"; exit }
      printf "   %d tests, %.0f s summed\n", count, total
      cmd = "sort -t\"\t\" -k1,1 -g -r | head -n " n
      for (k in t) printf "%.2f\t%4.1f%%\t%s\n", t[k], 100 * t[k] / (total > 0 ? total : 1), k | cmd
      close(cmd)
    }' "$log" | awk -F'\t' 'NF == 3 { printf "%9.1f s %6s  %s\n", $1, $2, $3; next } { print }'
done
exit $status
