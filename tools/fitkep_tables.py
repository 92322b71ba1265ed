#!/usr/bin/python3
"""Writes FITKEP's station list and ET-UT table from published tables.

  fitkep_tables.py stations INPUT OUTPUT
      INPUT: the MPC list of observatory codes (the HTML page or the plain list,
      with or without its "Code  Long.   cos      sin    Name" header): code in
      columns 1-3, east longitude (degrees) in 4-13, rho cos phi' in 14-21,
      rho sin phi' with its sign in 22-30 (Earth radii), name from column 31.
      OUTPUT: the station list in the same published layout, every number as
      published (0.845315 stays 0.845315): the header line "Code  Long. ..."
      and one record per code.  Codes without parallax constants (space-based
      and roving observers) are left out and listed on standard error.  A
      record whose numbers are not written with their decimal points, or a code
      given twice, is refused naming the line.

  fitkep_tables.py etut INPUT OUTPUT [--last N]
      INPUT: Delta T = ET - UT at 0h UT of given dates, lines "day month year
      seconds" (the Astronomical Almanac table).
      OUTPUT: FITKEP's ET-UT table, records (1X,F6.1,F8.2,2X,I1): the epoch as a
      year with the fraction (month - 1)/12, ET-UT in seconds, a flag 0; the
      epoch field holds 1 January and 1 July only (another date is refused).
      Lines before the first record (it begins with a number) are its header.
      With --last N (N at least 1) only the last N records are written
      (default: all; FITKEP reads the whole table).

  fitkep_tables.py etut-iers ALMANAC OUTPUT [--finals FILE] [--c04 FILE] [--leap FILE]
      The ET-UT table that follows the measured values to the present: from the
      first to the last epoch that the IERS data measured, records on 1 January and
      1 July (0h UTC) with ET-UT = TT - UT1 = 32.184 s + (TAI-UTC) - (UT1-UTC); the
      ALMANAC table (layout of "etut") before the first of them and, as published
      predictions, after the last.
      --finals FILE  IERS finals series (the layout make_pole.py reads, checked
                     alike); only the observed values are taken.
      --c04 FILE     IERS EOP C04 series (the layouts make_pole.py reads); default
                     the copy that Debian's python3-astropy ships, used when no
                     --finals is given.
      --leap FILE    leap-second table (lines "MJD day month year TAI-UTC");
                     default astropy's copy.
      The epochs of the measured records must lie on or after 1972-01-01, when
      TAI-UTC became a whole number of seconds.

Every file is read whole before anything is written; the output is written under a
temporary name and renamed when complete.  Exit status 0 on success (summary on
standard output), 1 with one line naming the file, the line or the option and what
is wrong on standard error otherwise.
"""
import argparse
import datetime
import html
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_pole  # noqa: E402  (the project's readers of the IERS data of the pole file)
from wholefile import write_lines  # noqa: E402

make_pole.PROGRAM = "fitkep_tables"
fail = make_pole.fail

# A number of the published list: sign, digits and its decimal point.
DECIMAL = re.compile(r"^[+-]?(\d+\.\d*|\.\d+)$")
# The published fields: (first column from 0, end, what).
STATION_FIELDS = ((3, 13, "longitude (columns 4-13)"), (13, 21, "rho cos phi' (columns 14-21)"),
                  (21, 30, "rho sin phi' (columns 22-30)"))


def fixed(value, width, decimals):
    text = "%.*f" % (decimals, value)
    if len(text) > width and text.startswith("-0."):
        text = "-" + text[2:]
    if len(text) > width and text.startswith("0."):
        text = text[1:]
    if len(text) > width:
        raise ValueError("%r does not fit F%d.%d" % (value, width, decimals))
    return text.rjust(width)


def read_text(path):
    """The lines of PATH (Latin-1; LF or CR LF; a byte-order mark passed over)."""
    return make_pole.read_lines(path)


def stations(src, dst):
    lines = read_text(src)
    # The HTML page: its tags taken out and its entities read, line by line.
    if any("<" in line for line in lines):
        lines = [html.unescape(re.sub(r"<[^>]*>", "", line)) for line in lines]
    out = ["Code  Long.   cos      sin    Name"]
    left_out = []
    seen = {}
    for i, line in enumerate(lines, 1):
        if len(line) < 4 or line.startswith("Code"):
            continue
        code = line[0:3]
        if not re.fullmatch(r"[0-9A-Z]{3}", code):
            continue
        where = "%s, line %d" % (src, i)
        if "\t" in line[:30]:
            fail("%s: a tab among the columns of code %s (the list has fixed columns)" % (where, code))
        rec = line.ljust(30)
        fields = [rec[a:b].strip() for a, b, _ in STATION_FIELDS]
        if not fields[1] and not fields[2]:
            left_out.append(code)
            continue
        for text, (_, _, what) in zip(fields, STATION_FIELDS):
            if not DECIMAL.match(text):
                fail("%s: %s of code %s %r is not a number with its decimal point" % (where, what, code, text))
        if code in seen:
            fail("%s: code %s given again (first on line %d)" % (where, code, seen[code]))
        seen[code] = i
        out.append(code + rec[3:30] + line[30:].strip())
    if len(out) == 1:
        fail("%s: no observatory code with parallax constants (code in columns 1-3, longitude in 4-13, "
             "rho cos phi' in 14-21, rho sin phi' in 22-30)" % src)
    write_lines(dst, out)
    if left_out:
        sys.stderr.write("fitkep_tables: no parallax constants, left out: %s\n" % " ".join(left_out))
    return len(out) - 1


def read_almanac(src):
    """The records (year with the fraction (month - 1)/12, seconds) of a Delta-T table;
    the lines before the first record (it begins with a number) are its header."""
    rows = []
    for i, line in enumerate(read_text(src), 1):
        parts = line.split()
        if not parts or (not rows and not re.match(r"^[+-]?\d", parts[0])):
            continue
        where = "%s, line %d" % (src, i)
        if len(parts) != 4:
            fail("%s: %d columns, a record has 4 (day month year seconds)" % (where, len(parts)))
        day, month, year = (make_pole.whole(w, where, what) for w, what in zip(parts, ("day", "month", "year")))
        seconds = make_pole.num(parts[3], where, "seconds")
        make_pole.date_mjd(year, month, day, where)
        if day != 1 or month not in (1, 7):
            fail("%s: %d %d %d: the table's epoch (a year with tenths) holds 1 January and 1 July only"
                 % (where, day, month, year))
        if not -999 <= year <= 9999 or abs(seconds) >= 99999.995:
            fail("%s: %d %d %d %s beyond the table's fields (F6.1 year, F8.2 seconds)"
                 % (where, day, month, year, parts[3]))
        if rows and year + (month - 1) / 12.0 <= rows[-1][0]:
            fail("%s: %d %d %d not after the record before it" % (where, day, month, year))
        rows.append((year + (month - 1) / 12.0, seconds))
    if not rows:
        fail("%s: no record \"day month year seconds\"" % src)
    return rows


def write_etut(dst, rows):
    write_lines(dst, [" %s%s  0" % (fixed(epoch, 6, 1), fixed(seconds, 8, 2)) for epoch, seconds in rows])
    return len(rows)


def etut(src, dst, last):
    rows = read_almanac(src)
    if last:
        rows = rows[-last:]
    return write_etut(dst, rows)


MJD_1972 = 41317.0  # 1972-01-01: TAI-UTC a whole number of seconds from here on


def mjd_of(year, month):
    return float((datetime.date(year, month, 1) - datetime.date(1858, 11, 17)).days)


def etut_iers(almanac, dst, finals, c04, leap):
    if finals:
        ut1 = {row[0]: row[7] for row in make_pole.read_finals(finals) if row[11] == "FIN" and row[4] == 0}
        if not ut1:
            fail("%s: no observed UT1-UTC" % finals)
    else:
        c04 = c04 or make_pole.find_default("eopc04*")
        if not c04:
            fail("no EOP C04 series found; give --finals or --c04")
        ut1 = {row[0]: row[7] for row in make_pole.read_c04(c04) if row[4] == 0}
    leap = leap or make_pole.find_default("Leap_Second.dat")
    if not leap:
        fail("no leap-second table found; give --leap")
    leaps = make_pole.read_leap(leap)
    first, last = min(ut1), max(ut1)
    measured = []
    for year in range(datetime.date.fromordinal(int(first) + 678576).year, 10000):
        for month in (1, 7):
            mjd = mjd_of(year, month)
            if mjd < max(first, MJD_1972) or mjd > last:
                continue
            if mjd not in ut1:
                fail("%s: no UT1-UTC at MJD %.0f" % (finals or c04, mjd))
            measured.append((year + (month - 1) / 12.0, 32.184 + make_pole.tai_utc(leaps, mjd) - ut1[mjd]))
        if mjd_of(year, 1) > last:
            break
    if not measured:
        fail("%s: the IERS data hold no 1 January or 1 July after 1972" % (finals or c04))
    published = read_almanac(almanac)
    rows = [r for r in published if r[0] < measured[0][0]] + measured + \
           [r for r in published if r[0] > measured[-1][0]]
    return write_etut(dst, rows), measured[0][0], measured[-1][0]


class Parser(argparse.ArgumentParser):
    """Refuses a bad option in one line that names it."""

    def error(self, message):
        fail(message)


def main():
    ap = Parser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="what", required=True, parser_class=Parser)
    a = sub.add_parser("stations")
    a.add_argument("input")
    a.add_argument("output")
    b = sub.add_parser("etut")
    b.add_argument("input")
    b.add_argument("output")
    b.add_argument("--last", type=int, default=0)
    c = sub.add_parser("etut-iers")
    c.add_argument("almanac")
    c.add_argument("output")
    c.add_argument("--finals")
    c.add_argument("--c04")
    c.add_argument("--leap")
    args = ap.parse_args()
    try:
        if args.what == "etut-iers":
            n, a, b = etut_iers(args.almanac, args.output, args.finals, args.c04, args.leap)
            print("fitkep_tables: %d ET-UT records written to %s (measured %.1f to %.1f)" % (n, args.output, a, b))
        elif args.what == "stations":
            n = stations(args.input, args.output)
            print("fitkep_tables: %d stations written to %s" % (n, args.output))
        else:
            if args.last < 0:
                fail("--last %d: the number of records kept is at least 1 (or 0: all)" % args.last)
            n = etut(args.input, args.output, args.last)
            print("fitkep_tables: %d ET-UT records written to %s" % (n, args.output))
    except (OSError, ValueError) as e:
        fail(str(e))


if __name__ == "__main__":
    main()
