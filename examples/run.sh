#!/usr/bin/env bash
# run.sh BINDIR: runs the computation programs present in BINDIR on the example root's input files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:?usage: run.sh BINDIR}
root="$here/root"
ran=0
for pgm in DIFFEQ NBODIX FITKEP LOWDYN; do
  if [ -x "$bin/$pgm" ] && [ -f "$root/INP/$pgm.INP" ]; then
    echo "=== $pgm $root/INP/$pgm.INP"
    (cd "$root" && TL="$root" "$bin/$pgm" "$root/INP/$pgm.INP")
    ran=$((ran + 1))
  fi
done
echo "programs run: $ran"
