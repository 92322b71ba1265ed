#!/usr/bin/env bash
# make-test-data.sh OUTDIR: makes the data files the Earth-orientation, JPL and Sun/Moon
# routines read, with the project's own tools, from Debian's packages:
#   de200.eph       DE200, 1960-2060, 26432-byte records (casacore-data-jpl-de200)
#   de200_6608.eph  the same records in 6608-byte records (byte-counted layout)
#   pole.dat        pole file from the IERS C04 series and leap seconds of python3-astropy
# A file whose source is missing is left out with a note; the tests that need it skip.
set -u
out=${1:?usage: make-test-data.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3
mkdir -p "$out"
if [ ! -s "$out/de200.eph" ]; then
  "$py" "$here/make_de200.py" "$out/de200.eph" || echo "make-test-data: no DE200 file (casacore-data-jpl-de200, python3-casacore)"
fi
if [ ! -s "$out/de200_6608.eph" ]; then
  "$py" "$here/make_de200.py" "$out/de200_6608.eph" --recl 6608 || echo "make-test-data: no 6608-byte DE200 file"
fi
if [ ! -s "$out/pole.dat" ]; then
  "$py" "$here/make_pole.py" "$out/pole.dat" || echo "make-test-data: no pole file (python3-astropy)"
fi
touch "$out/stamp"
