#!/usr/bin/python3
"""Writes a pole file (Earth orientation values) from IERS series: EOP C04 and the
finals series of Bulletin A.

Sources (defaults: the copies that Debian's python3-astropy ships):
  --c04 FILE     IERS EOP C04 series, either the "62-now" layout (year, month,
                 day, MJD, x, y, UT1-UTC, LOD, dX, dY, rms of x, y, UT1-UTC, ...)
                 or the layout of the 20 C04 series with an hour column and a real
                 MJD (year, month, day, hour, MJD, x, y, UT1-UTC, dX, dY, xrt,
                 yrt, LOD, rms of x, y, UT1-UTC, ...); lines before the first
                 record (it begins with a four-digit year) are its header.
                 Default, when neither --c04 nor --finals is given: astropy's
                 copy (eopc04*).
  --finals FILE  IERS finals series of Bulletin A (finals.all, finals2000A.all,
                 finals.data, finals.daily; the same columns): no header; one
                 record per day, year (2 digits), month, day in columns 1-6, MJD
                 in 8-15, the flag of x and y in column 17 ('I' observed, 'P'
                 predicted), x in 19-27 and its error in 28-36, y in 38-46 and its
                 error in 47-55, the flag of UT1-UTC in column 58, UT1-UTC in 59-68
                 and its error in 69-78 (arcseconds and seconds); LOD, nutation and
                 Bulletin B columns up to column 185 are checked, not used.  The
                 records without values at the end of the file (the dates of the
                 coming year) are passed over.  With --c04 as well, the finals
                 records after the last C04 epoch extend the C04 series (the way to
                 extend a pole file to the present and a year of predictions).
  --leap FILE    leap-second table (IERS Leap_Second.dat): comment lines "#",
                 records "MJD day month year TAI-UTC"

Output: the pole file with a models line and the date-record layout
  (I4,4(1X,I2),2(1X,F8.5),1X,F9.6,2X,F3.0,1X,A3,1X,2F8.5,F9.6)
  year month day hour minute, x y (arcsec), UT1-UTC (s), GPS-UTC (s),
  remark, rms of x, y (arcsec) and of UT1-UTC (s).
The remark says where a record comes from: "C04" the C04 series, "FIN" an
observed finals record, "PRD" a predicted one (flag 'P' of x and y or of
UT1-UTC): the programs read predictions like any record; where they matter, a
later run of this tool replaces them by observed values.
GPS-UTC = TAI-UTC - 19 s, filled in on every record (a blank field would read
as 0).  Records start at the first integer leap-second epoch (1972-01-01) unless
--start says otherwise; epochs before it have no whole-second GPS-UTC and are refused.
After the table's last leap second TAI-UTC keeps its value; the series itself
says whether a leap second followed (UT1-UTC jumps by a second), see the checks.

Checks (every file is read whole before anything is written):
  The layout: a C04 series whose header holds a record of the finals series, or
    a line of numbers in neither C04 layout, is refused as no C04 series (and a
    finals series holding something other than finals records as no finals
    series), naming the file and the line.
  C04: every line after the header is a record with all its columns, each a
    complete finite number; year, month, day (and hour) agree with the MJD; the
    epochs increase (a repeated epoch is refused, naming both lines).
  Finals: every line is a record (or blank); the flags are 'I' or 'P'; x, y,
    UT1-UTC and their errors are complete numbers; the date agrees with the MJD;
    the epochs increase.
  Leap seconds: every record is "MJD day month year TAI-UTC" with the MJD of that
    date, the first day of a month; the epochs increase and TAI-UTC changes by one
    second from one record to the next.
  Series and table together: between two records (up to 60 days apart) UT1-UTC
    jumps by the leap seconds of the table between them, within 0.5 s: a jump of
    about one second without a leap second in the table, or a leap second without
    a jump, is refused naming the line of the series and the leap-second table.
Lines may end in CR LF; a byte-order mark at the start is passed over.
The output is written under a temporary name and renamed when complete: a failed
run leaves no output file (and an earlier one unchanged).
Exit status 0 on success (summary on standard output), 1 with a message naming the
file, the line and what is wrong on standard error otherwise.

Usage: make_pole.py OUTPUT [--start MJD] [--end MJD] [--cpo NO|HERRING]
                           [--subdaily NO|RAY] [--c04 FILE] [--finals FILE]
                           [--leap FILE]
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
# A record of the finals series by its first 16 columns: year, month, day (I2 each),
# a blank, the MJD (F8.2), a blank.
FINALS_RECORD = re.compile(r"^[ \d]\d[ \d]\d[ \d]\d [ \d]{2}\d{3}\.\d\d( |$)")
FINALS_LAST_COLUMN = 185
# The finals columns read (first, last, what), 1-based.
FINALS_VALUES = ((19, 27, "x"), (28, 36, "error of x"), (38, 46, "y"), (47, 55, "error of y"),
                 (59, 68, "UT1-UTC"), (69, 78, "error of UT1-UTC"))
# Columns checked and not used: LOD, nutation and Bulletin B values.
FINALS_OTHERS = ((80, 86, "LOD"), (87, 93, "error of LOD"), (98, 106, "nutation 1"),
                 (107, 115, "error of nutation 1"), (117, 125, "nutation 2"),
                 (126, 134, "error of nutation 2"), (135, 144, "Bulletin B x"), (145, 154, "Bulletin B y"),
                 (155, 165, "Bulletin B UT1-UTC"), (166, 175, "Bulletin B nutation 1"),
                 (176, 185, "Bulletin B nutation 2"))


# The name messages begin with (a tool that uses these readers sets its own).
PROGRAM = "make_pole"


def fail(msg):
    sys.stderr.write("%s: %s\n" % (PROGRAM, msg))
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
    """The lines of PATH without their ends (LF or CR LF) and without a byte-order mark."""
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        fail("%s: %s" % (path, e.strerror or e))
    if raw.startswith(b"\xef\xbb\xbf"):
        raw = raw[3:]
    return [line[:-1] if line.endswith("\r") else line for line in raw.decode("latin-1").split("\n")]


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


def is_c04_record(t):
    """True when the words T of a line open a record of a C04 layout (a four-digit year
    and at least eight columns)."""
    return len(t) >= 8 and re.match(r"^\d{4}$", t[0]) is not None


def is_number_line(t):
    """True when the words T are five or more numbers: a record of some table."""
    return len(t) >= 5 and all(NUMBER.match(w) for w in t)


def read_c04(path):
    """The records [(MJD, y, m, d, hh, x, y, UT1-UTC, rms x, rms y, rms UT1, remark, line)],
    checked."""
    rows = []
    layout = None
    for i, line in enumerate(read_lines(path), 1):
        t = line.split()
        if layout is None:
            if FINALS_RECORD.match(line):
                fail("%s is not a C04 series: line %d is a record of the IERS finals series "
                     "(give that file with --finals)" % (path, i))
            if not is_c04_record(t) or line.lstrip().startswith("#"):
                if is_number_line(t):
                    fail("%s is not a C04 series: line %d holds numbers in neither C04 layout (year month "
                         "day MJD x y UT1-UTC ..., or year month day hour MJD x y UT1-UTC ...)" % (path, i))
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
        rows.append((mjd, y, m, d, hh, x, yp, ut1, ex, ey, eut, "C04", i))
    if not rows:
        fail("%s is not a C04 series: no line is a record of either C04 layout (year month day MJD x y "
             "UT1-UTC ..., or year month day hour MJD x y UT1-UTC ...)" % path)
    return rows


def read_finals(path):
    """The records of an IERS finals series as read_c04 gives them, with the remark "FIN"
    (observed) or "PRD" (predicted), checked; the records without values at the end of
    the file are left out."""
    rows = []
    empty_from = None  # the first record without values
    lines = read_lines(path)
    for i, line in enumerate(lines, 1):
        if not line.strip():
            continue
        where = "%s, line %d" % (path, i)
        if not FINALS_RECORD.match(line):
            if not rows and empty_from is None:
                c04_line = next((k for k, other in enumerate(lines, 1) if is_c04_record(other.split())), None)
                if c04_line is not None:
                    fail("%s is not an IERS finals series: it is a C04 series (line %d is a C04 record; give "
                         "that file with --c04)" % (path, c04_line))
                fail("%s is not an IERS finals series: line %d is no finals record (year, month, day in "
                     "columns 1-6, MJD in 8-15)" % (path, i))
            fail("%s: no finals record (year, month, day in columns 1-6, MJD in 8-15)" % where)
        if len(line.rstrip()) > FINALS_LAST_COLUMN:
            fail("%s: text beyond column %d, the last of a finals record" % (where, FINALS_LAST_COLUMN))
        rec = line.ljust(FINALS_LAST_COLUMN)

        def col(first, last):
            return rec[first - 1:last].strip()

        yy, m, d = (whole(col(a, a + 1), where, what) for a, what in ((1, "year"), (3, "month"), (5, "day")))
        mjd = num(col(8, 15), where, "MJD")
        hh = (mjd - math.floor(mjd)) * 24.0
        if abs(hh - round(hh)) > 1e-6:
            fail("%s: MJD %s is not at a whole hour" % (where, col(8, 15)))
        hh = int(round(hh))
        y = yy + (1900 if mjd < 51544 else 2000)  # the series' rule: 2000 from MJD 51544 on
        if abs(mjd - (date_mjd(y, m, d, where) + hh / 24.0)) > 1e-6:
            fail("%s: MJD %s is not the epoch %04d-%02d-%02d %02dh" % (where, col(8, 15), y, m, d, hh))
        if rows and mjd <= rows[-1][0]:
            fail("%s: epoch %04d-%02d-%02d not after the record of line %d%s"
                 % (where, y, m, d, rows[-1][-1], " (repeated)" if mjd == rows[-1][0] else ""))
        flags = rec[16] + rec[57]
        texts = [col(a, b) for a, b, _ in FINALS_VALUES]
        for a, b, what in FINALS_OTHERS:
            if col(a, b):
                num(col(a, b), where, "%s (columns %d-%d)" % (what, a, b))
        if rec[95] not in " IP":
            fail("%s: nutation flag %r in column 96 is neither 'I' nor 'P'" % (where, rec[95]))
        if not flags.strip() and not any(texts):
            if empty_from is None:
                empty_from = i
            continue
        if empty_from is not None:
            fail("%s: a record with values after the record without them on line %d" % (where, empty_from))
        values = []
        for text, (a, b, what) in zip(texts, FINALS_VALUES):  # in the order of the columns
            flag = {19: 0, 59: 1}.get(a)
            if flag is not None and flags[flag] not in "IP":
                fail("%s: flag %r in column %d is neither 'I' (observed) nor 'P' (predicted)"
                     % (where, flags[flag], a - 2 if flag == 0 else a - 1))
            values.append(num(text, where, "%s (columns %d-%d)" % (what, a, b)))
        x, ex, yp, ey, ut1, eut = values
        rows.append((mjd, y, m, d, hh, x, yp, ut1, ex, ey, eut, "PRD" if "P" in flags else "FIN", i))
    if not rows:
        fail("%s holds no finals record with values" % path)
    return rows


def check_leaps(rows, leaps, leap, sources):
    """UT1-UTC of consecutive records jumps by the table's leap seconds between them.
    SOURCES: the file of each remark."""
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
            fa, fb = sources[a[11]], sources[b[11]]
            fail("%s, line %d: UT1-UTC jumps by %+.3f s from %s (%sline %d) to %s; %s"
                 % (fb, b[-1], jump, text(a), "" if fa == fb else fa + ", ", a[-1], text(b), told))


def leap_expiry(path):
    """The date after which the leap-second table says nothing ("File expires on 28 June
    2023"), as an MJD; None when the table does not say."""
    months = ["january", "february", "march", "april", "may", "june", "july", "august", "september",
              "october", "november", "december"]
    for line in read_lines(path):
        hit = re.search(r"expires on\s+(\d{1,2})\s+([A-Za-z]+)\s+(\d{4})", line)
        if hit and hit.group(2).lower() in months:
            try:
                return datetime.date(int(hit.group(3)), months.index(hit.group(2).lower()) + 1,
                                     int(hit.group(1))).toordinal() - MJD_OF_ORDINAL
            except ValueError:
                return None
    return None


class Parser(argparse.ArgumentParser):
    """Refuses a bad option in one line that names it."""

    def error(self, message):
        fail(message)


def span_text(rows):
    return "MJD %.1f to %.1f" % (rows[0][0], rows[-1][0]) if rows else "none"


def main():
    ap = Parser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("output")
    ap.add_argument("--c04", default=None)
    ap.add_argument("--finals", default=None)
    ap.add_argument("--leap", default=None)
    ap.add_argument("--start", type=float, default=None, help="first MJD (default 41317, 1972-01-01)")
    ap.add_argument("--end", type=float, default=None, help="last MJD")
    ap.add_argument("--cpo", default="NO", choices=["NO", "HERRING"])
    ap.add_argument("--subdaily", default="NO", choices=["NO", "RAY"])
    args = ap.parse_args()
    for option, value in (("--start", args.start), ("--end", args.end)):
        if value is not None and not math.isfinite(value):
            fail("%s %s is not a finite MJD" % (option, value))

    # Astropy's C04 copy stands in when no series is named.
    c04 = args.c04 or (None if args.finals else find_default("eopc04*"))
    leap = args.leap or find_default("Leap_Second.dat")
    if args.c04 and not os.path.exists(args.c04):
        fail("%s: C04 file not found (--c04)" % args.c04)
    if args.finals and not os.path.exists(args.finals):
        fail("%s: finals file not found (--finals)" % args.finals)
    if not args.finals and not c04:
        fail("C04 file not found (install python3-astropy, or give --c04 or --finals)")
    if not leap or not os.path.exists(leap):
        fail("%sleap-second file not found (install python3-astropy or give --leap)"
             % (leap + ": " if leap else ""))
    leaps = read_leap(leap)
    first_leap = leaps[0][0]
    start = args.start if args.start is not None else first_leap
    if start < first_leap:
        fail("--start %.1f: no whole-second GPS-UTC before MJD %.1f" % (start, first_leap))
    if args.end is not None and args.end < start:
        fail("--end %.1f before the start %.1f" % (args.end, start))

    series = read_c04(c04) if c04 else []
    finals = read_finals(args.finals) if args.finals else []
    # The finals extend the C04 series after its last epoch.
    last_c04 = series[-1][0] if series else -math.inf
    rows = series + [r for r in finals if r[0] > last_c04]
    rows = [r for r in rows if r[0] >= start and (args.end is None or r[0] <= args.end)]
    if not rows:
        fail("no records in the requested span (MJD %.1f to %s)"
             % (start, "%.1f" % args.end if args.end is not None else "the end"))
    sources = {"C04": c04, "FIN": args.finals, "PRD": args.finals}
    check_leaps(rows, leaps, leap, sources)

    stamp = datetime.date.today().strftime("%d-%b-%y").upper()
    kinds, names = [], []
    if any(r[11] == "C04" for r in rows):
        kinds.append("C04")
        names.append("C04 %s" % os.path.basename(c04))
    if any(r[11] != "C04" for r in rows):
        kinds.append("FINALS")
        names.append("FINALS %s" % os.path.basename(args.finals))
    if any(r[11] == "PRD" for r in rows):
        names.append("REM PRD: PREDICTED")
    title = ("EARTH ORIENTATION FROM IERS %s" % " AND ".join(kinds)).ljust(64) + stamp
    models = ("CELESTIAL POLE OFFSETS:".ljust(23) + args.cpo.ljust(10)
              + "  SUBDAILY POLE MODEL:".ljust(36) + args.subdaily.ljust(10))
    assert models[23:33].strip() == args.cpo and models[69:79].strip() == args.subdaily
    lines = [title[:80],
             ", ".join(names)[:79],
             models,
             "    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC REM  RMS XP  RMS YP  RMS UT",
             "YYYY MM DD HH MM  (ARCSEC) (ARCSEC)    (S)      (S)      (ARCSEC)(ARCSEC)  (S)",
             "-" * 79]
    for mjd, y, m, d, hh, x, yp, ut1, ex, ey, eut, remark, line in rows:
        tai = tai_utc(leaps, mjd)
        if tai is None:
            fail("no TAI-UTC for MJD %.1f" % mjd)
        if abs(x) >= 10 or abs(yp) >= 10 or abs(ut1) >= 1:
            fail("%s, line %d: x, y or UT1-UTC beyond the pole file's fields (|x|, |y| < 10\", |UT1-UTC| < 1 s)"
                 % (sources[remark], line))
        gps = tai - 19
        rec = "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f" % (
            y, m, d, hh, 0, x, yp, ut1, gps, remark, min(ex, 9.99999), min(ey, 9.99999), min(eut, 99.999999))
        assert len(rec) == 79, rec
        lines.append(rec)
    try:
        write_lines(args.output, lines)
    except OSError as e:
        fail(str(e))
    parts = []
    for what, keep in (("C04", ("C04",)), ("finals observed", ("FIN",)), ("finals predicted (remark PRD)", ("PRD",))):
        part = [r for r in rows if r[11] in keep]
        if part:
            parts.append("%s %s" % (what, span_text(part)))
    note = ""
    expiry = leap_expiry(leap)
    if expiry is not None and rows[-1][0] > expiry:
        note = ("; TAI-UTC after MJD %.1f, where %s ends, kept at %d s: the series' UT1-UTC shows no "
                "leap second there" % (expiry, leap, leaps[-1][1]))
    print("make_pole: %s: %d records, %s (%s)%s" % (args.output, len(rows), span_text(rows), ", ".join(parts), note))


if __name__ == "__main__":
    main()
