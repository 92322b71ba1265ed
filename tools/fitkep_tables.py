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
      year with the fraction (month - 1)/12, ET-UT in seconds, a flag 0.  FITKEP
      reads at most 150 records: the last N (default 150) are written.
"""
import argparse
import html
import re
import sys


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


def etut(src, dst, last):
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
    rows = rows[-last:]
    with open(dst, "w") as f:
        for epoch, seconds in rows:
            f.write(" %s%s  0\n" % (fixed(epoch, 6, 1), fixed(seconds, 8, 2)))
    return len(rows)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="what", required=True)
    a = sub.add_parser("stations")
    a.add_argument("input")
    a.add_argument("output")
    b = sub.add_parser("etut")
    b.add_argument("input")
    b.add_argument("output")
    b.add_argument("--last", type=int, default=150)
    args = ap.parse_args()
    if args.what == "stations":
        n = stations(args.input, args.output)
        print("fitkep_tables: %d stations written to %s" % (n, args.output))
    else:
        n = etut(args.input, args.output, args.last)
        print("fitkep_tables: %d ET-UT records written to %s" % (n, args.output))


if __name__ == "__main__":
    main()
