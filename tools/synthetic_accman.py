#!/usr/bin/python3
"""Synthetic accelerometer and manoeuvre files of a low satellite for LOWDYN.

synthetic_accman.py acc OUT [--start MJD] [--end MJD] [--step SECONDS]
                            [--reading R S W] [--satellite NAME]
synthetic_accman.py man OUT [--epoch MJD [MJD ...]] [--value MM_S]
                            [--satellite NAME]

acc: the readings of an accelerometer that measures its own bias alone: the same
three values R S W (mm/s**2) at every record, from START to END (MJD, GPS time)
every STEP seconds.  The first axis is radial, the second along-track, the third
points against the orbit normal (LOWDYN applies it with the opposite sign).  The
second triple of each record is 0.  The reference epoch is the day (0 h) of the
middle of the span.
Layout: comment lines ('#'), the frame line (first three characters "RSW"), the
reference epoch (F7.0, MJD), records (7F19.14): days since the reference epoch,
the first triple, the second triple; a closing line "EOF".

man: one manoeuvre at each EPOCH (MJD, GPS time) with the value MM_S (the velocity
change as planned, mm/s, for the record: LOWDYN does not use it) and fourteen flags
0.  Layout: comment lines, the reference epoch (F7.0, MJD: the day of the first
epoch), records (F18.14,F12.3,1X,14I1): days since the reference epoch, the value,
the flags.

The defaults write the files of the example root (GEN/S3A.ACC, GEN/S3A.MAN) for
the Sentinel-3A day 2018-12-25 of GEN/S3A.SP3.
"""
import argparse
import math

from wholefile import write_chunks, write_lines

SATELLITE = "SENTINEL-3A"
# The example day (MJD 58477 = 2018-12-25), and an hour either side: an arc aligned
# to a standard orbit starts up to an hour before its first observation.
ACC_START, ACC_END, ACC_STEP = 58476.0 + 23.0 / 24.0, 58478.0 + 1.0 / 24.0, 600.0
# Bias of the three axes (mm/s**2): large against the real non-gravitational forces of
# the satellite (a few 1e-5 mm/s**2), so that a fit of the offsets recovers them.
READING = (0.0010, -0.0020, 0.0015)
MAN_EPOCHS = (58477.4375,)  # 2018-12-25 10:30 GPS time
MAN_VALUE = 1.5


def fail(message):
    raise SystemExit("synthetic_accman: %s" % message)


def fits(value, width, decimals):
    """True when VALUE fits the field Fw.d."""
    return math.isfinite(value) and len("%*.*f" % (width, decimals, value)) == width


def f19_14(x):
    return "%19.14f" % x


def write_acc(out, start, end, step, reading, satellite):
    for option, value in (("--start", start), ("--end", end), ("--step", step)):
        if not math.isfinite(value):
            fail("%s %s is not a finite number" % (option, value))
    if not end > start:
        fail("--end %s must follow --start %s" % (end, start))
    if not step >= 0.001:
        fail("--step %s: the spacing in seconds, at least 0.001 (the first epoch is kept to the millisecond)"
             % step)
    for v in reading:
        if not fits(v, 19, 14):
            fail("--reading %s does not fit the field F19.14 (mm/s**2, below 10000 in size)" % v)
    tref = math.floor((start + end) / 2.0)
    if not (fits(start - tref, 19, 14) and fits(end - tref, 19, 14)):
        fail("--start %s to --end %s: the days from the middle day do not fit the field F19.14 "
             "(less than 10000 days either side)" % (start, end))
    first = round((start - tref) * 86400.0, 3)  # seconds, to the millisecond
    count = int(math.floor((end - start) * 86400.0 / step + 1e-9)) + 1

    def lines():
        yield "# %s: synthetic accelerometer readings (tools/synthetic_accman.py), mm/s**2\n" % satellite
        yield "# bias alone: R %.6f  S %.6f  against W %.6f; no measured signal\n" % tuple(reading)
        yield "RSW  RADIAL, ALONG-TRACK, AGAINST THE ORBIT NORMAL (MM/S**2)\n"
        yield "%7s\n" % ("%d." % tref)
        for k in range(count):
            t = (first + k * step) / 86400.0
            values = list(reading) + [0.0, 0.0, 0.0]
            yield f19_14(t) + "".join(f19_14(v) for v in values) + "\n"
        yield "EOF\n"
    write_chunks(out, (line.encode("ascii") for line in lines()))


def write_man(out, epochs, value, satellite):
    epochs = sorted(epochs)
    for e in epochs:
        if not math.isfinite(e):
            fail("--epoch %s is not a finite MJD" % e)
    if not fits(value, 12, 3):
        fail("--value %s does not fit the field F12.3" % value)
    tref = math.floor(epochs[0])
    if not fits(epochs[-1] - tref, 18, 14):
        fail("--epoch %s: the days from the first epoch's day do not fit the field F18.14 (less than 1000)"
             % epochs[-1])
    lines = ["# %s: synthetic manoeuvre list (tools/synthetic_accman.py)" % satellite,
             "# days since the reference epoch, velocity change (mm/s, not used), 14 flags",
             "%7s" % ("%d." % tref)]
    lines += ["%18.14f%12.3f %s" % (e - tref, value, "0" * 14) for e in epochs]
    write_lines(out, lines)


class Parser(argparse.ArgumentParser):
    """Refuses a bad option in one line that names it."""

    def error(self, message):
        fail(message)


def main():
    p = Parser(description=__doc__.split("\n")[0])
    sub = p.add_subparsers(dest="kind", required=True, parser_class=Parser)
    a = sub.add_parser("acc")
    a.add_argument("out")
    a.add_argument("--start", type=float, default=ACC_START)
    a.add_argument("--end", type=float, default=ACC_END)
    a.add_argument("--step", type=float, default=ACC_STEP)
    a.add_argument("--reading", type=float, nargs=3, default=READING)
    a.add_argument("--satellite", default=SATELLITE)
    m = sub.add_parser("man")
    m.add_argument("out")
    m.add_argument("--epoch", type=float, nargs="+", default=MAN_EPOCHS)
    m.add_argument("--value", type=float, default=MAN_VALUE)
    m.add_argument("--satellite", default=SATELLITE)
    args = p.parse_args()
    if not all(32 <= ord(c) < 127 for c in args.satellite):
        fail("--satellite %r: a name of printable ASCII characters (the files are ASCII)" % args.satellite)
    try:
        if args.kind == "acc":
            write_acc(args.out, args.start, args.end, args.step, args.reading, args.satellite)
        else:
            write_man(args.out, args.epoch, args.value, args.satellite)
    except (OSError, UnicodeError) as e:
        fail(str(e))


if __name__ == "__main__":
    main()
