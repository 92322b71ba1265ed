#!/usr/bin/python3
"""Writes a pole file (Earth orientation values) from IERS EOP C04 data.

Sources (defaults: the copies that Debian's python3-astropy ships):
  --c04 FILE   IERS EOP C04 series, either the "62-now" layout (year, month,
               day, MJD, x, y, UT1-UTC, LOD, dX, dY, rms of x, y, UT1-UTC, ...)
               or the layout of the 20 C04 series with an hour column and a real
               MJD (year, month, day, hour, MJD, x, y, UT1-UTC, dX, dY, xrt,
               yrt, LOD, rms of x, y, UT1-UTC, ...); lines before the first
               record (it begins with a four-digit year) are its header
  --leap FILE  leap-second table (IERS Leap_Second.dat): comment lines "#",
               records "MJD day month year TAI-UTC"

Output: the pole file with a models line and the date-record layout
  (I4,4(1X,I2),2(1X,F8.5),1X,F9.6,2X,F3.0,1X,A3,1X,2F8.5,F9.6)
  year month day hour minute, x y (arcsec), UT1-UTC (s), GPS-UTC (s),
  remark, rms of x, y (arcsec) and of UT1-UTC (s).
GPS-UTC = TAI-UTC - 19 s, filled in on every record (a blank field would read
as 0).  Records start at the first integer leap-second epoch (1972-01-01) unless
--start says otherwise; epochs before it have no whole-second GPS-UTC and are refused.

Checks (both files are read whole before anything is written):
  C04: every line after the header is a record with all its columns, each a
    complete finite number; year, month, day (and hour) agree with the MJD; the
    epochs increase (a repeated epoch is refused, naming both lines).
  Leap seconds: every record is "MJD day month year TAI-UTC" with the MJD of that
    date, the first day of a month; the epochs increase and TAI-UTC changes by one
    second from one record to the next.
  Both together: between two C04 records (up to 60 days apart) UT1-UTC jumps by
    the leap seconds of the table between them, within 0.5 s: a jump of about one
    second without a leap second in the table, or a leap second without a jump,
    is refused naming the C04 line and the leap-second table.
The output is written under a temporary name and renamed when complete: a failed
run leaves no output file (and an earlier one unchanged).
Exit status 0 on success (summary on standard output), 1 with a message naming the
file, the line and what is wrong on standard error otherwise.

Usage: make_pole.py OUTPUT [--start MJD] [--end MJD] [--cpo NO|HERRING]
                           [--subdaily NO|RAY] [--c04 FILE] [--leap FILE]
"""
import argparse
import datetime
import glob
import math
import os
import re
import sys

from wholefile import write_lines

DEFAULT_DIRS = ["/usr/lib/python3/dist-packages/astropy/utils/iers/data"]
MJD_OF_ORDINAL = 678576  # datetime.date.toordinal() of MJD 0 (1858-11-17)
NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?$")


def fail(msg):
    sys.stderr.write("make_pole: %s\n" % msg)
    sys.exit(1)


def find_default(pattern):
    for d in DEFAULT_DIRS:
        hits = sorted(glob.glob(os.path.join(d, pattern)))
        if hits:
            return hits[0]
    return None


def date_mjd(y, m, d, where):
    try:
        return datetime.date(y, m, d).toordinal() - MJD_OF_ORDINAL
    except ValueError:
        fail("%s: %04d-%02d-%02d is not a date" % (where, y, m, d))


def num(text, where, what):
    if not NUMBER.match(text):
        fail("%s: %s %r is not a complete number" % (where, what, text))
    v = float(text.replace("D", "E").replace("d", "e"))
    if not math.isfinite(v):
        fail("%s: %s %r is not finite" % (where, what, text))
    return v


def whole(text, where, what):
    if not re.match(r"^[+-]?\d+$", text):
        fail("%s: %s %r is not a whole number" % (where, what, text))
    return int(text)


def read_lines(path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    return text.split("\n")


def read_leap(path):
    """The table [(MJD, TAI-UTC, line)], checked."""
    table = []
    for i, line in enumerate(read_lines(path), 1):
        t = line.split()
        if not t or line.lstrip().startswith("#"):
            continue
        where = "%s, line %d" % (path, i)
        if len(t) != 5:
            fail("%s: %d columns, a leap-second record has 5 (MJD day month year TAI-UTC)" % (where, len(t)))
        mjd = num(t[0], where, "MJD")
        d, m, y = whole(t[1], where, "day"), whole(t[2], where, "month"), whole(t[3], where, "year")
        tai = whole(t[4], where, "TAI-UTC")
        if d != 1 or mjd != date_mjd(y, m, d, where):
            fail("%s: MJD %s is not the first day of a month given as %d %d %d" % (where, t[0], d, m, y))
        if table and mjd <= table[-1][0]:
            fail("%s: MJD %s not after the record of line %d" % (where, t[0], table[-1][2]))
        if table and abs(tai - table[-1][1]) != 1:
            fail("%s: TAI-UTC %d s after %d s on line %d: leap seconds change it by one second"
                 % (where, tai, table[-1][1], table[-1][2]))
        table.append((mjd, tai, i))
    if not table:
        fail("no leap seconds in %s" % path)
    return table


def tai_utc(leaps, mjd):
    value = None
    for start, v, _ in leaps:
        if mjd >= start:
            value = v
    return value


def read_c04(path):
    """The records [(MJD, y, m, d, hh, x, y, UT1-UTC, rms x, rms y, rms UT1, line)], checked."""
    rows = []
    layout = None
    for i, line in enumerate(read_lines(path), 1):
        t = line.split()
        if layout is None:
            if len(t) < 8 or not re.match(r"^\d{4}$", t[0]) or line.lstrip().startswith("#"):
                continue  # a header line
            layout = "hour" if re.match(r"^\d{1,2}$", t[3]) and "." in t[4] else "62-now"
        if not t:
            continue
        where = "%s, line %d" % (path, i)
        if line.lstrip().startswith("#"):
            fail("%s: a comment line among the records" % where)
        if layout == "62-now":   # Y M D MJD x y UT1 LOD dX dY ex ey eUT1 ...
            if len(t) < 13:
                fail("%s: %d columns, a C04 record has at least 13 (year month day MJD x y UT1-UTC LOD dX dY "
                     "and the rms of x, y, UT1-UTC)" % (where, len(t)))
            y, m, d = whole(t[0], where, "year"), whole(t[1], where, "month"), whole(t[2], where, "day")
            hh = 0
            mjd = num(t[3], where, "MJD")
            x, yp, ut1 = num(t[4], where, "x"), num(t[5], where, "y"), num(t[6], where, "UT1-UTC")
            ex, ey, eut = num(t[10], where, "rms x"), num(t[11], where, "rms y"), num(t[12], where, "rms UT1-UTC")
            for k in range(7, len(t)):
                num(t[k], where, "column %d" % (k + 1))
        else:                    # Y M D H MJD x y UT1 dX dY xrt yrt LOD ex ey eUT1 ...
            if len(t) < 16:
                fail("%s: %d columns, a C04 record with hours has at least 16 (year month day hour MJD x y "
                     "UT1-UTC dX dY xrt yrt LOD and the rms of x, y, UT1-UTC)" % (where, len(t)))
            y, m, d = whole(t[0], where, "year"), whole(t[1], where, "month"), whole(t[2], where, "day")
            hh = whole(t[3], where, "hour")
            mjd = num(t[4], where, "MJD")
            x, yp, ut1 = num(t[5], where, "x"), num(t[6], where, "y"), num(t[7], where, "UT1-UTC")
            ex, ey, eut = num(t[13], where, "rms x"), num(t[14], where, "rms y"), num(t[15], where, "rms UT1-UTC")
            for k in range(8, len(t)):
                num(t[k], where, "column %d" % (k + 1))
        if not 0 <= hh <= 23 or abs(mjd - (date_mjd(y, m, d, where) + hh / 24.0)) > 1e-6:
            fail("%s: MJD %s is not the epoch %04d-%02d-%02d %02dh" % (where, t[3 if layout == "62-now" else 4],
                                                                      y, m, d, hh))
        if rows and mjd <= rows[-1][0]:
            fail("%s: epoch %04d-%02d-%02d %02dh not after the record of line %d%s"
                 % (where, y, m, d, hh, rows[-1][-1], " (repeated)" if mjd == rows[-1][0] else ""))
        rows.append((mjd, y, m, d, hh, x, yp, ut1, ex, ey, eut, i))
    if not rows:
        fail("no EOP records in %s" % path)
    return rows


def check_leaps(rows, leaps, c04, leap):
    """UT1-UTC of consecutive records jumps by the table's leap seconds between them."""
    def text(r):
        return "%04d-%02d-%02d" % (r[1], r[2], r[3])
    for a, b in zip(rows, rows[1:]):
        if b[0] - a[0] > 60.0:
            continue
        step = tai_utc(leaps, b[0]) - tai_utc(leaps, a[0])
        jump = b[7] - a[7]
        if abs(jump - step) > 0.5:
            if step == 0:
                told = "%s has no leap second between them" % leap
            else:
                told = "%s has a step of %+d s in TAI-UTC between them" % (leap, step)
            fail("%s, line %d: UT1-UTC jumps by %+.3f s from %s (line %d) to %s; %s"
                 % (c04, b[-1], jump, text(a), a[-1], text(b), told))


class Parser(argparse.ArgumentParser):
    def error(self, message):
        self.print_usage(sys.stderr)
        fail(message)


def main():
    ap = Parser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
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
        fail("C04 file not found (install python3-astropy or give --c04)")
    if not leap or not os.path.exists(leap):
        fail("leap-second file not found (install python3-astropy or give --leap)")
    leaps = read_leap(leap)
    first_leap = leaps[0][0]
    start = args.start if args.start is not None else first_leap
    if start < first_leap:
        fail("no whole-second GPS-UTC before MJD %.1f" % first_leap)

    if args.end is not None and args.end < start:
        fail("--end %.1f before the start %.1f" % (args.end, start))
    rows = [r for r in read_c04(c04) if r[0] >= start and (args.end is None or r[0] <= args.end)]
    if not rows:
        fail("no records in the requested span")
    check_leaps(rows, leaps, c04, leap)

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
    for mjd, y, m, d, hh, x, yp, ut1, ex, ey, eut, line in rows:
        tai = tai_utc(leaps, mjd)
        if tai is None:
            fail("no TAI-UTC for MJD %.1f" % mjd)
        if abs(x) >= 10 or abs(yp) >= 10 or abs(ut1) >= 1:
            fail("%s, line %d: x, y or UT1-UTC beyond the pole file's fields (|x|, |y| < 10\", |UT1-UTC| < 1 s)"
                 % (c04, line))
        gps = tai - 19
        rec = "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f" % (
            y, m, d, hh, 0, x, yp, ut1, gps, "C04", min(ex, 9.99999), min(ey, 9.99999), min(eut, 99.999999))
        assert len(rec) == 79, rec
        lines.append(rec)
    try:
        write_lines(args.output, lines)
    except OSError as e:
        fail("%s: %s" % (args.output, e))
    print("make_pole: %s: %d records, MJD %.1f to %.1f" % (args.output, len(rows), rows[0][0], rows[-1][0]))


if __name__ == "__main__":
    main()
