#!/usr/bin/python3
"""Writes a pole file (Earth orientation values) from IERS EOP C04 data.

Sources (defaults: the copies that Debian's python3-astropy ships):
  --c04 FILE   IERS EOP C04 series, either the "62-now" layout (year, month,
               day, MJD, x, y, UT1-UTC, ...) or the layout with an hour column
               and a real MJD (year, month, day, hour, MJD, x, y, UT1-UTC, ...)
  --leap FILE  leap-second table: lines "MJD day month year TAI-UTC"

Output: the pole file with a models line and the date-record layout
  (I4,4(1X,I2),2(1X,F8.5),1X,F9.6,2X,F3.0,1X,A3,1X,2F8.5,F9.6)
  year month day hour minute, x y (arcsec), UT1-UTC (s), GPS-UTC (s),
  remark, rms of x, y (arcsec) and of UT1-UTC (s).
GPS-UTC = TAI-UTC - 19 s, filled in on every record (a blank field would read
as 0).  Records start at the first integer leap-second epoch (1972-01-01) unless
--start says otherwise; epochs before it have no whole-second GPS-UTC and are refused.

Usage: make_pole.py OUTPUT [--start MJD] [--end MJD] [--cpo NO|HERRING]
                           [--subdaily NO|RAY] [--c04 FILE] [--leap FILE]
"""
import argparse
import datetime
import glob
import os
import sys

DEFAULT_DIRS = ["/usr/lib/python3/dist-packages/astropy/utils/iers/data"]


def find_default(pattern):
    for d in DEFAULT_DIRS:
        hits = sorted(glob.glob(os.path.join(d, pattern)))
        if hits:
            return hits[0]
    return None


def read_leap(path):
    table = []
    with open(path) as f:
        for line in f:
            t = line.split()
            if len(t) >= 5 and not line.lstrip().startswith("#"):
                try:
                    table.append((float(t[0]), int(t[4])))
                except ValueError:
                    pass
    if not table:
        sys.exit("make_pole: no leap seconds in %s" % path)
    return sorted(table)


def tai_utc(leaps, mjd):
    value = None
    for start, v in leaps:
        if mjd >= start:
            value = v
    return value


def read_c04(path):
    rows = []
    with open(path) as f:
        for line in f:
            t = line.split()
            if len(t) < 8 or not t[0].isdigit():
                continue
            try:
                if int(t[3]) > 24:           # 62-now: Y M D MJD x y UT1 LOD dX dY ex ey eUT1 ...
                    y, m, d, mjd = int(t[0]), int(t[1]), int(t[2]), float(t[3])
                    hh = 0
                    x, yp, ut1 = float(t[4]), float(t[5]), float(t[6])
                    ex, ey, eut = float(t[10]), float(t[11]), float(t[12])
                else:                        # Y M D H MJD x y UT1 dX dY xrt yrt LOD ex ey eUT1
                    y, m, d, hh, mjd = int(t[0]), int(t[1]), int(t[2]), int(t[3]), float(t[4])
                    x, yp, ut1 = float(t[5]), float(t[6]), float(t[7])
                    ex, ey, eut = float(t[13]), float(t[14]), float(t[15])
            except (ValueError, IndexError):
                continue
            rows.append((mjd, y, m, d, hh, x, yp, ut1, ex, ey, eut))
    if not rows:
        sys.exit("make_pole: no EOP records in %s" % path)
    return rows


def main():
    ap = argparse.ArgumentParser(description="Write a pole file from IERS EOP C04 data")
    ap.add_argument("output")
    ap.add_argument("--c04", default=None)
    ap.add_argument("--leap", default=None)
    ap.add_argument("--start", type=float, default=None, help="first MJD (default 41317, 1972-01-01)")
    ap.add_argument("--end", type=float, default=None, help="last MJD")
    ap.add_argument("--cpo", default="NO", choices=["NO", "HERRING"])
    ap.add_argument("--subdaily", default="NO", choices=["NO", "RAY"])
    args = ap.parse_args()

    c04 = args.c04 or find_default("eopc04*")
    leap = args.leap or find_default("Leap_Second.dat")
    if not c04 or not os.path.exists(c04):
        sys.exit("make_pole: C04 file not found (install python3-astropy or give --c04)")
    if not leap or not os.path.exists(leap):
        sys.exit("make_pole: leap-second file not found (install python3-astropy or give --leap)")
    leaps = read_leap(leap)
    first_leap = leaps[0][0]
    start = args.start if args.start is not None else first_leap
    if start < first_leap:
        sys.exit("make_pole: no whole-second GPS-UTC before MJD %.1f" % first_leap)

    rows = [r for r in read_c04(c04) if r[0] >= start and (args.end is None or r[0] <= args.end)]
    if not rows:
        sys.exit("make_pole: no records in the requested span")

    stamp = datetime.date.today().strftime("%d-%b-%y").upper()
    title = ("EARTH ORIENTATION FROM IERS EOP C04 (%s)" % os.path.basename(c04)).ljust(64) + stamp
    models = ("CELESTIAL POLE OFFSETS:".ljust(23) + args.cpo.ljust(10)
              + "  SUBDAILY POLE MODEL:".ljust(36) + args.subdaily.ljust(10))
    assert models[23:33].strip() == args.cpo and models[69:79].strip() == args.subdaily
    lines = [title[:80],
             "-" * 79,
             models,
             "    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC REM  RMS XP  RMS YP  RMS UT",
             "YYYY MM DD HH MM  (ARCSEC) (ARCSEC)    (S)      (S)      (ARCSEC)(ARCSEC)  (S)",
             "-" * 79]
    for mjd, y, m, d, hh, x, yp, ut1, ex, ey, eut in rows:
        tai = tai_utc(leaps, mjd)
        if tai is None:
            sys.exit("make_pole: no TAI-UTC for MJD %.1f" % mjd)
        gps = tai - 19
        rec = "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f" % (
            y, m, d, hh, 0, x, yp, ut1, gps, "C04", min(ex, 9.99999), min(ey, 9.99999), min(eut, 99.999999))
        assert len(rec) == 79, rec
        lines.append(rec)
    tmp = args.output + ".tmp"
    with open(tmp, "w") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(tmp, args.output)
    print("make_pole: %s: %d records, MJD %.1f to %.1f" % (args.output, len(rows), rows[0][0], rows[-1][0]))


if __name__ == "__main__":
    main()
