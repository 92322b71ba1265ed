#!/usr/bin/python3
"""Writes a JPL DE200 ephemeris file in the publisher's binary export layout.

The Chebyshev records come from Debian's casacore-data-jpl-de200 (a casacore
table, read with python3-casacore; run with Debian's /usr/bin/python3).

Layout (little-endian, fixed-length records of RECL bytes, default 26432):
  record 1  title (3 x 84 characters), 400 constant names (6 characters each),
            first JD, last JD, days per record (3 doubles), number of
            constants (int), km per AU, Earth/Moon mass ratio (2 doubles),
            pointer table (12 x 3 ints), ephemeris number (int),
            libration pointers (3 ints); 2856 bytes, the rest zero.
  record 2  the values of the constants (400 doubles).
  record 3+ one data record per 32 days: JD of the record's start and end,
            then the 824 coefficients (826 doubles), the rest zero.

Usage: make_de200.py OUTPUT [--recl 26432|6608] [--start JD] [--end JD]
  --recl: 6608 (the publisher's records) or 26432 (padded), the lengths the
  programs recognise; --start/--end (finite Julian dates, end not before start)
  keep only the records that overlap [start, end].  The output is written under
  a temporary name and renamed when complete; a failure names the output or its
  folder as given, in one line, with exit status 1.
"""
import argparse
import math
import os
import struct
import sys

from wholefile import write_chunks

TABLE = "/usr/share/casacore/data/ephemerides/DE200"
NCOEFF = 826
RECORD_LENGTHS = (6608, 26432)  # the publisher's records, and the same padded to 26432 bytes


class Parser(argparse.ArgumentParser):
    """Refuses a bad option in one line that names it."""

    def error(self, message):
        sys.exit("make_de200: %s" % message)
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]


def calendar(jd):
    """Gregorian calendar date (year, month, day) of a Julian date at 0h."""
    z = int(jd + 0.5)
    a = z
    if z >= 2299161:
        alpha = int((z - 1867216.25) / 36524.25)
        a = z + 1 + alpha - alpha // 4
    b = a + 1524
    c = int((b - 122.1) / 365.25)
    d = int(365.25 * c)
    e = int((b - d) / 30.6001)
    day = b - d - int(30.6001 * e)
    month = e - 1 if e < 14 else e - 13
    year = c - 4716 if month > 2 else c - 4715
    return year, month, day


def epoch_line(label, jd):
    y, m, d = calendar(jd)
    text = "%s JED=%11.1f %4d %s %02d 00:00:00" % (label, jd, y, MONTHS[m - 1], d)
    return text.ljust(84)[:84].encode("ascii")


def main():
    ap = Parser(description="Write a DE200 file from casacore-data-jpl-de200")
    ap.add_argument("output")
    ap.add_argument("--recl", type=int, default=26432, choices=RECORD_LENGTHS,
                    help="record length in bytes: the publisher's 6608 or the padded 26432 (the lengths the "
                         "programs recognise)")
    ap.add_argument("--start", type=float, default=None, help="first Julian date wanted")
    ap.add_argument("--end", type=float, default=None, help="last Julian date wanted")
    ap.add_argument("--table", default=TABLE)
    args = ap.parse_args()
    for option, value in (("--start", args.start), ("--end", args.end)):
        if value is not None and not math.isfinite(value):
            sys.exit("make_de200: %s %s is not a finite Julian date" % (option, value))
    if args.start is not None and args.end is not None and args.end < args.start:
        sys.exit("make_de200: --end %.1f before --start %.1f" % (args.end, args.start))

    try:
        import casacore.tables as ct
    except ImportError:
        sys.exit("make_de200: python3-casacore is missing (run with Debian's /usr/bin/python3)")
    if not os.path.isdir(args.table):
        sys.exit("make_de200: DE200 table not found: %s (install casacore-data-jpl-de200)" % args.table)

    tb = ct.table(args.table, ack=False, readonly=True)
    kw = tb.getkeywords()
    desc = [int(v) for v in tb.getcolkeywords("x")["Description"]]
    step = float(kw["dMJD"])
    mjd = [float(v) for v in tb.getcol("MJD")]
    rows = []
    for i, m in enumerate(mjd):
        jd0 = m + 2400000.5
        jd1 = jd0 + step
        if args.start is not None and jd1 <= args.start:
            continue
        if args.end is not None and jd0 >= args.end:
            continue
        rows.append((i, jd0, jd1))
    if not rows:
        sys.exit("make_de200: no records in the requested span")
    for (_, a0, a1), (_, b0, _) in zip(rows, rows[1:]):
        if abs(b0 - a1) > 1e-9:
            sys.exit("make_de200: gap in the table between JD %.1f and %.1f" % (a1, b0))

    # Constants: every table keyword after the bookkeeping ones, in table order.
    skip = {"MJD0", "dMJD"}
    consts = [(k, float(v)) for k, v in kw.items()
              if not k.startswith("VS_") and k != "TAB_VERSION" and k not in skip]
    if len(consts) > 400:
        sys.exit("make_de200: more than 400 constants")
    denum = int(kw["DENUM"])
    au = float(kw["AU"])
    emrat = float(kw["EMRAT"])

    first, last = rows[0][1], rows[-1][2]
    title = (("JPL Planetary Ephemeris DE%d/DE%d" % (denum, denum)).ljust(84).encode("ascii")
             + epoch_line("Start Epoch:", first) + epoch_line("Final Epoch:", last))
    names = b"".join(k.ljust(6)[:6].encode("ascii") for k, _ in consts)
    names = names.ljust(400 * 6, b" ")
    ipt = []
    for item in range(12):
        ipt += [desc[item], desc[13 + item], desc[26 + item]]
    lpt = [desc[12], desc[25], desc[38]]
    header = (title + names + struct.pack("<3d", first, last, step)
              + struct.pack("<i", len(consts)) + struct.pack("<2d", au, emrat)
              + struct.pack("<36i", *ipt) + struct.pack("<i", denum) + struct.pack("<3i", *lpt))
    assert len(header) == 2856, len(header)
    values = struct.pack("<%dd" % len(consts), *[v for _, v in consts])

    pad = lambda b: b + b"\0" * (args.recl - len(b))

    def records():
        yield pad(header)
        yield pad(values)
        for i, jd0, jd1 in rows:
            x = tb.getcell("x", i)
            yield pad(struct.pack("<2d", jd0, jd1) + struct.pack("<%dd" % (NCOEFF - 2),
                                                                *[float(v) for v in x[:NCOEFF - 2]]))
    try:
        write_chunks(args.output, records())
    except OSError as e:
        sys.exit("make_de200: %s" % e)
    print("make_de200: %s: %d records of %d bytes, JD %.1f to %.1f" % (args.output, len(rows), args.recl, first, last))


if __name__ == "__main__":
    main()
