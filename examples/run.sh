#!/usr/bin/env bash
# run.sh BINDIR: runs the computation programs present in BINDIR on the example root's
# input files and shows the start of each program output; exit status 1 when a program ended
# with another status than 0.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:?usage: run.sh BINDIR}" && pwd)
root="$here/root"
ran=0
failed=""
# NBODIX's, LOWDYN's and FITKEP's examples read DE200 from GEN/DE200.EPH, made by the
# project's own tool from Debian's casacore-data-jpl-de200 (1990-2050; not kept in the repository).
if { [ -x "$bin/NBODIX" ] || [ -x "$bin/LOWDYN" ] || [ -x "$bin/FITKEP" ]; } && [ ! -s "$root/GEN/DE200.EPH" ]; then
  /usr/bin/python3 "$here/../tools/make_de200.py" "$root/GEN/DE200.EPH" --start 2447892.5 --end 2469807.5 ||
    echo "run.sh: no DE200 file for NBODIX (casacore-data-jpl-de200, python3-casacore)"
fi
# LOWDYN's and FITKEP's examples read the pole file GEN/POLE.DAT, made by the project's own
# tool from the IERS C04 series and leap seconds of Debian's python3-astropy, over the whole
# span they hold (1972-01-01 to the series' end), so that observations of any epoch in it
# fit on the example root; not kept in the repository.  A file that covers less (made by an
# earlier version of this script) is made again and kept as POLE.DAT.old; one that reaches
# further (extended with the IERS finals, see README) is left as it is.
pole="$root/GEN/POLE.DAT"
c04=/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now
# The first and last date (YYYYMMDD) of the records of a pole file or C04 series.
dates() { awk '$1 ~ /^[0-9][0-9][0-9][0-9]$/ && NF >= 8 {d = sprintf("%04d%02d%02d", $1, $2, $3); if (!f) f = d}
               END {print (f ? f : 0), (d ? d : 0)}' "$1"; }
if { [ -x "$bin/LOWDYN" ] || [ -x "$bin/FITKEP" ]; } && [ -s "$pole" ] && [ -f "$c04" ]; then
  read -r pfirst plast < <(dates "$pole")
  read -r _ clast < <(dates "$c04")
  if [ "$pfirst" -gt 19720101 ] || [ "$plast" -lt "$clast" ]; then
    echo "run.sh: $pole covers $pfirst to $plast only: made again over the C04 series' span (the earlier file kept as POLE.DAT.old)"
    mv -f "$pole" "$pole.old"
  fi
fi
if { [ -x "$bin/LOWDYN" ] || [ -x "$bin/FITKEP" ]; } && [ ! -s "$pole" ]; then
  /usr/bin/python3 "$here/../tools/make_pole.py" "$pole" ||
    echo "run.sh: no pole file for LOWDYN and FITKEP (python3-astropy)"
fi
for pgm in DIFFEQ NBODIX FITKEP LOWDYN; do
  if [ -x "$bin/$pgm" ] && [ -f "$root/INP/$pgm.INP" ]; then
    echo "=== $pgm $root/INP/$pgm.INP"
    status=0
    (cd "$root" && TL="$root" "$bin/$pgm" "$root/INP/$pgm.INP" < /dev/null) || status=$?
    echo "--- exit status $status; outputs in $root/OUT:"
    [ "$status" -eq 0 ] || failed="$failed $pgm"
    ls -l "$root/OUT" | grep -i "$pgm" || true
    out="$root/OUT/$pgm.OUT"
    [ -f "$out" ] && { echo "--- first lines of $out"; head -n 40 "$out"; }
    # The orbit determination's fit: the RMS of the residuals per satellite and arc.
    if [ "$pgm" = LOWDYN ] && [ -f "$out" ]; then
      echo "--- residual RMS of $out"
      grep -E "^ *SAT .*RMS=" "$out" || echo "(no orbit determination)"
    fi
    ran=$((ran + 1))
  fi
done
echo "programs run: $ran"
# A program that ended with another status than 0 makes the whole run fail.
if [ -n "$failed" ]; then
  echo "run.sh: ended with a status other than 0:$failed"
  exit 1
fi
