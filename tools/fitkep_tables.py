#!/usr/bin/python3
"""Writes FITKEP's station list and ET-UT table from published tables.

  fitkep_tables.py stations INPUT OUTPUT
      INPUT: the MPC list of observatory codes (the HTML page or the plain list,
      with or without its "Code  Long.   cos      sin    Name" header): code in
      columns 1-3, east longitude (degrees) in 4-13, rho cos phi' in 14-21,
      rho sin phi' in 22-30 (Earth radii), name from column 31.
      OUTPUT: the station list in FITKEP's observatory-code layout: the header
      line "Code ..." and one record (A3,1X,F8.4,1X,F7.5,1X,F7.5,1X) per code,
      followed by the name.  A negative value that would not fit its field
      drops the zero before the point ("-.12345").  Codes without parallax
      constants (space-based and roving observers) are left out and listed on
      standard error.

  fitkep_tables.py etut INPUT OUTPUT [--last N]
      INPUT: Delta T = ET - UT at 0h UT of given dates, lines "day month year
      seconds" (the Astronomical Almanac table).
      OUTPUT: FITKEP's ET-UT table, records (1X,F6.1,F8.2,2X,I1): the epoch as a
      year with the fraction (month - 1)/12, ET-UT in seconds, a flag 0.  With
      --last N only the last N records are written (default: all; FITKEP reads the
      whole table).

  fitkep_tables.py etut-iers ALMANAC OUTPUT [--finals FILE] [--c04 FILE] [--leap FILE]
      The ET-UT table that follows the measured values to the present: from the
      first to the last epoch that the IERS data measured, records on 1 January and
      1 July (0h UTC) with ET-UT = TT - UT1 = 32.184 s + (TAI-UTC) - (UT1-UTC); the
      ALMANAC table (layout of "etut") before the first of them and, as published
      predictions, after the last.
      --finals FILE  IERS finals layout (MJD in columns 8-15, flag of UT1-UTC in
                     column 58: 'I' measured, 'P' predicted, UT1-UTC in 59-68);
                     only the 'I' values are taken.
      --c04 FILE     IERS EOP C04 series (the layouts make_pole.py reads); default
                     the copy that Debian's python3-astropy ships, used when no
                     --finals is given.
      --leap FILE    leap-second table (lines "MJD day month year TAI-UTC");
                     default astropy's copy.
      The epochs of the measured records must lie on or after 1972-01-01, when
      TAI-UTC became a whole number of seconds.
"""
import argparse
import datetime
import html
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_pole  # noqa: E402  (the project's readers of the IERS data of the pole file)


def fixed(value, width, decimals):
    text = "%.*f" % (decimals, value)
    if len(text) > width and text.startswith("-0."):
        text = "-" + text[2:]
    if len(text) > width and text.startswith("0."):
        text = text[1:]
    if len(text) > width:
        raise ValueError("%r does not fit F%d.%d" % (value, width, decimals))
    return text.rjust(width)


def stations(src, dst):
    with open(src, encoding="latin-1") as f:
        text = html.unescape(re.sub(r"<[^>]*>", "", f.read()))
    out = ["Code  Long.    cos     sin    Name"]
    left_out = []
    seen = set()
    for line in text.splitlines():
        if len(line) < 4 or line.startswith("Code"):
            continue
        code = line[0:3]
        if not re.fullmatch(r"[0-9A-Z]{3}", code):
            continue
        fields = [line[3:13].strip(), line[13:21].strip(), line[21:30].strip()]
        name = line[30:].strip()
        if not all(fields):
            left_out.append(code)
            continue
        lon, c, s = (float(x) for x in fields)
        if code in seen:
            continue
        seen.add(code)
        out.append("%s %s %s %s  %s" % (code, fixed(lon, 8, 4), fixed(c, 7, 5), fixed(s, 7, 5), name))
    with open(dst, "w") as f:
        f.write("\n".join(out) + "\n")
    if left_out:
        sys.stderr.write("fitkep_tables: no parallax constants, left out: %s\n" % " ".join(left_out))
    return len(out) - 1


def read_almanac(src):
    rows = []
    with open(src) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 4:
                continue
            try:
                day, month, year = int(parts[0]), int(parts[1]), int(parts[2])
                seconds = float(parts[3])
            except ValueError:
                continue
            rows.append((year + (month - 1) / 12.0, seconds))
    return rows


def write_etut(dst, rows):
    with open(dst, "w") as f:
        for epoch, seconds in rows:
            f.write(" %s%s  0\n" % (fixed(epoch, 6, 1), fixed(seconds, 8, 2)))
    return len(rows)


def etut(src, dst, last):
    rows = read_almanac(src)
    if last:
        rows = rows[-last:]
    return write_etut(dst, rows)


MJD_1972 = 41317.0  # 1972-01-01: TAI-UTC a whole number of seconds from here on


def read_finals(path):
    """UT1-UTC (s) by MJD of the measured ('I') records of an IERS finals file."""
    values = {}
    with open(path) as f:
        for line in f:
            if len(line) < 68 or line[57] != "I":
                continue
            try:
                values[float(line[7:15])] = float(line[58:68])
            except ValueError:
                continue
    if not values:
        sys.exit("fitkep_tables: no measured UT1-UTC in %s" % path)
    return values


def mjd_of(year, month):
    return float((datetime.date(year, month, 1) - datetime.date(1858, 11, 17)).days)


def etut_iers(almanac, dst, finals, c04, leap):
    if finals:
        ut1 = read_finals(finals)
    else:
        c04 = c04 or make_pole.find_default("eopc04*")
        if not c04:
            sys.exit("fitkep_tables: no EOP C04 series found; give --finals or --c04")
        ut1 = {row[0]: row[7] for row in make_pole.read_c04(c04) if row[4] == 0}
    leap = leap or make_pole.find_default("Leap_Second.dat")
    if not leap:
        sys.exit("fitkep_tables: no leap-second table found; give --leap")
    leaps = make_pole.read_leap(leap)
    first, last = min(ut1), max(ut1)
    measured = []
    for year in range(datetime.date.fromordinal(int(first) + 678576).year, 10000):
        for month in (1, 7):
            mjd = mjd_of(year, month)
            if mjd < max(first, MJD_1972) or mjd > last:
                continue
            if mjd not in ut1:
                sys.exit("fitkep_tables: no UT1-UTC at MJD %.0f" % mjd)
            measured.append((year + (month - 1) / 12.0, 32.184 + make_pole.tai_utc(leaps, mjd) - ut1[mjd]))
        if mjd_of(year, 1) > last:
            break
    if not measured:
        sys.exit("fitkep_tables: the IERS data hold no 1 January or 1 July after 1972")
    published = read_almanac(almanac)
    rows = [r for r in published if r[0] < measured[0][0]] + measured + \
           [r for r in published if r[0] > measured[-1][0]]
    return write_etut(dst, rows), measured[0][0], measured[-1][0]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="what", required=True)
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
    if args.what == "etut-iers":
        n, a, b = etut_iers(args.almanac, args.output, args.finals, args.c04, args.leap)
        print("fitkep_tables: %d ET-UT records written to %s (measured %.1f to %.1f)" % (n, args.output, a, b))
    elif args.what == "stations":
        n = stations(args.input, args.output)
        print("fitkep_tables: %d stations written to %s" % (n, args.output))
    else:
        n = etut(args.input, args.output, args.last)
        print("fitkep_tables: %d ET-UT records written to %s" % (n, args.output))


if __name__ == "__main__":
    main()
