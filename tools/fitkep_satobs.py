#!/usr/bin/python3
"""Synthetic right-ascension/declination observations of an Earth satellite for FITKEP.

fitkep_satobs.py POLE COORD OUT [--seed N] [--sigma ARCSEC]

A two-body orbit (fixed elements below, equator J2000.0, GM of the example's CONST.
file) is observed from the stations of the coordinate file COORD (Cartesian layout,
Earth-fixed metres) in turn, one observation every 200 s over 4 hours (72 in all),
starting at UTC MJD 58000.75 (2017-09-04 18:00).  The station is carried from the
Earth-fixed frame to the equator J2000.0 with the pole coordinates and UT1-UTC of
the pole file POLE (the layout tools/make_pole.py writes; linear interpolation), the
IAU 1982 sidereal time with the equation of the equinoxes, the IAU 1980 nutation and
the IAU 1976 precession, all from ERFA (the same models FITKEP applies).  The
direction is that of the satellite at the emission epoch (light time iterated) seen
from the station at the reception epoch.  Gaussian noise of SIGMA arcseconds (seeded)
is added to the right ascension times cos(declination) and to the declination.

Records (1X,A16,1X,A35,F17.9,F13.9,F13.8): station name, object name, UTC MJD,
right ascension as HH.MMSSsss, declination as DD.MMSSss (negative: all parts negative).
"""
import argparse
import math

import erfa
import numpy as np

from wholefile import write_lines

GM = 3.986004418e14  # m^3/s^2 (CONST. of the example root)
C = 299792458.0
# Elements of the orbit: a (m), e, i, node, argument of perigee (degrees), and the
# epoch of perigee passage (UTC MJD).
ELEMENTS = (26560000.0, 0.01, 55.0, 120.0, 30.0, 58000.70)
START, STEP, COUNT = 58000.75, 200.0, 72
OBJECT = "SYNTHETIC MEO SATELLITE"


def read_pole(path):
    rows = []
    with open(path) as f:
        for line in f:
            w = line.split()
            if len(w) >= 8 and w[0].isdigit() and len(w[0]) == 4:
                mjd = erfa.cal2jd(int(w[0]), int(w[1]), int(w[2]))[1] + (int(w[3]) + int(w[4]) / 60.0) / 24.0
                rows.append((mjd, float(w[5]), float(w[6]), float(w[7])))
    return np.array(rows)


def pole_at(table, mjd):
    k = np.searchsorted(table[:, 0], mjd) - 1
    if k < 0 or k + 1 >= len(table):
        raise SystemExit("fitkep_satobs.py: epoch %.5f outside the pole file" % mjd)
    f = (mjd - table[k, 0]) / (table[k + 1, 0] - table[k, 0])
    return table[k, 1:] + f * (table[k + 1, 1:] - table[k, 1:])


def read_stations(path):
    stations = []
    with open(path) as f:
        lines = f.read().splitlines()
    for line in lines[6:]:
        name = line[5:21]
        if not name.strip():
            break
        stations.append((name, np.array([float(line[21:36]), float(line[36:51]), float(line[51:66])])))
    return stations


def satellite(mjd):
    a, e, i, node, per, tp = ELEMENTS
    n = math.sqrt(GM / a**3)
    M = n * (mjd - tp) * 86400.0
    E = M
    for _ in range(50):
        E -= (E - e * math.sin(E) - M) / (1.0 - e * math.cos(E))
    cv, sv = math.cos(E) - e, math.sqrt(1.0 - e * e) * math.sin(E)
    r = a * (1.0 - e * math.cos(E))
    edot = n / (1.0 - e * math.cos(E))
    pf = np.array([a * cv, a * sv, 0.0])
    vf = np.array([-a * math.sin(E) * edot, a * math.sqrt(1.0 - e * e) * math.cos(E) * edot, 0.0])
    R = erfa.rz(-math.radians(node), erfa.rx(-math.radians(i), erfa.rz(-math.radians(per), np.eye(3))))
    assert abs(np.linalg.norm(pf) - r) < 1e-3
    return R @ pf, R @ vf


def station_j2000(itrs, mjd, pole):
    xp, yp, dut = pole_at(pole, mjd)
    tt = mjd + 51.184 / 86400.0
    rpom = erfa.pom00(xp / 206264.80624709636, yp / 206264.80624709636, 0.0)
    tirs = rpom.T @ itrs
    theta = erfa.gmst82(2400000.5, mjd + dut / 86400.0) + erfa.eqeq94(2400000.5, tt)
    tod = erfa.rz(-theta, np.eye(3)) @ tirs
    return erfa.pnm80(2400000.5, tt).T @ tod


def sexagesimal(value, digits):
    """value (hours or degrees) as HH.MMSSsss: the sign applies to every part."""
    sign = -1.0 if value < 0 else 1.0
    v = abs(value)
    h = math.floor(v)
    m = math.floor((v - h) * 60.0)
    s = ((v - h) * 60.0 - m) * 60.0
    s = round(s, digits)
    if s >= 60.0:
        s -= 60.0
        m += 1
    if m >= 60:
        m -= 60
        h += 1
    return sign * (h + m / 100.0 + s / 10000.0)


class Parser(argparse.ArgumentParser):
    """Refuses a bad option in one line that names it."""

    def error(self, message):
        raise SystemExit("fitkep_satobs.py: %s" % message)


def main():
    ap = Parser()
    ap.add_argument("pole")
    ap.add_argument("coord")
    ap.add_argument("out")
    ap.add_argument("--seed", type=int, default=43)
    ap.add_argument("--sigma", type=float, default=0.5, help="noise in arcseconds, 0 or more")
    args = ap.parse_args()
    if not (math.isfinite(args.sigma) and args.sigma >= 0.0):
        raise SystemExit("fitkep_satobs.py: --sigma %s: the noise in arcseconds, 0 or more" % args.sigma)
    if args.seed < 0:
        raise SystemExit("fitkep_satobs.py: --seed %d: a seed of 0 or more" % args.seed)
    try:
        pole = read_pole(args.pole)
        stations = read_stations(args.coord)
    except (OSError, ValueError, IndexError) as e:
        raise SystemExit("fitkep_satobs.py: %s" % e)
    if len(pole) < 2:
        raise SystemExit("fitkep_satobs.py: %s: no pole records" % args.pole)
    if not stations:
        raise SystemExit("fitkep_satobs.py: %s: no station (name in columns 6-21 from line 7)" % args.coord)
    rng = np.random.default_rng(args.seed)
    sig = args.sigma / 206264.80624709636
    lines = []
    for k in range(COUNT):
        name, itrs = stations[k % len(stations)]
        mjd = START + k * STEP / 86400.0
        obs = station_j2000(itrs, mjd, pole)
        tau = 0.0
        for _ in range(4):
            x, _v = satellite(mjd - tau / 86400.0)
            d = x - obs
            tau = np.linalg.norm(d) / C
        ra = math.atan2(d[1], d[0]) % (2.0 * math.pi)
        de = math.asin(d[2] / np.linalg.norm(d))
        ra += rng.normal(0.0, sig) / math.cos(de)
        de += rng.normal(0.0, sig)
        ra %= 2.0 * math.pi
        lines.append(" %-16s %-35s%17.9f%13.9f%13.8f" % (name, OBJECT, mjd, sexagesimal(math.degrees(ra) / 15.0, 3),
                                                           sexagesimal(math.degrees(de), 2)))
    try:
        write_lines(args.out, lines)
    except OSError as e:
        raise SystemExit("fitkep_satobs.py: %s" % e)


if __name__ == "__main__":
    main()
