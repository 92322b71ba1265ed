#!/usr/bin/env bash
# run.sh BINDIR: runs the computation programs present in BINDIR on the example root's
# input files and shows the start of each program output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:?usage: run.sh BINDIR}" && pwd)
root="$here/root"
ran=0
for pgm in DIFFEQ NBODIX FITKEP LOWDYN; do
  if [ -x "$bin/$pgm" ] && [ -f "$root/INP/$pgm.INP" ]; then
    echo "=== $pgm $root/INP/$pgm.INP"
    status=0
    (cd "$root" && TL="$root" "$bin/$pgm" "$root/INP/$pgm.INP" < /dev/null) || status=$?
    echo "--- exit status $status; outputs in $root/OUT:"
    ls -l "$root/OUT" | grep -i "$pgm" || true
    out="$root/OUT/$pgm.OUT"
    [ -f "$out" ] && { echo "--- first lines of $out"; head -n 40 "$out"; }
    ran=$((ran + 1))
  fi
done
echo "programs run: $ran"
