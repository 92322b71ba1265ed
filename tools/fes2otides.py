#!/usr/bin/python3
"""Converts an ocean-tide model in the IERS Conventions layout (tide heights per
Doodson number, as the file fes2004.dat of the IERS Conventions 2010, chapter 6)
into the ocean-tide file that LOWDYN reads through the keyword OTIDES.

    /usr/bin/python3 tools/fes2otides.py MODEL.dat OUTPUT [MAXDEG]

Input: header lines, then one line per wave, degree and order:
    Doodson Darwin n m Csin+ Ccos+ Csin- Ccos- C+ eps+ C- eps-
with the heights in centimetres; Csin = C sin(eps) and Ccos = C cos(eps) are the
coefficients C and S of the Conventions' equation (6.15), so the four columns
Csin+, Ccos+, Csin-, Ccos- are C+, S+, C-, S- in that order. A Doodson number
below 100 is written without its leading zero ("55.565" is 055.565).

FES2004's heights are fully normalised: the Stokes coefficients are
dC = 4 pi G rho_w / g_e (1 + k'n) / (2n + 1) times the heights, as the
Conventions' file fes2004_Cnm-Snm.dat shows. The ocean-tide file holds heights
that the program multiplies by the further factor
sqrt((n+m)! / ((n-m)! (2n+1) (2 - delta_0m))) of equation (6.16), so every height
is divided by that factor here.

The program's wave argument is the Doodson sum alone, so the Doodson-Warburg
phase correction chi (IERS Conventions 2010, section 6.3.2) is applied here:
C = C^ sin(eps + chi), S = C^ cos(eps + chi), with chi = 0 for long-period and
semi-diurnal waves and +pi/2 or -pi/2 for diurnal waves whose equilibrium tide
is positive (K1) or negative (Q1, O1, P1 and the other waves listed in
NEGATIVE_DIURNAL). A diurnal wave not known here is refused.

Output layout:
    record 1     (A80)       title
    record 2     (4I4)       number of comment records, number of wave records, 0, 0
    record 3     (4I4)       the largest degree
    record 4     (6F21.14)   0, density of sea water (kg/m^3), 0, 0, 0
    records 5-8  (6F21.14)   load Love numbers k'1 ... k'20 (6, 6, 6, 2 values)
    comment records (first four columns blank)
    wave records (13X,3I1,1X,3I1,4X,2I2,2X,4D22.14): Darwin name, Doodson
                 number, degree, order, C+, S+, C-, S- in centimetres

Only degrees 2 to MAXDEG (default and at most 6) are kept: the load Love numbers
k'2 ... k'6 are those of the IERS Conventions 2010 (Table 6.7); the others are
written as 0 and no wave of those degrees is kept. The density of sea water is
the Conventions' 1025 kg/m^3. Coefficients are copied unchanged.
Exit status 0 on success, 1 with a message on standard error otherwise.
"""
import math
import sys

# Diurnal waves (Doodson numbers) whose equilibrium-tide amplitude is negative
# (Cartwright and Tayler): chi = -pi/2; POSITIVE_DIURNAL: chi = +pi/2.
NEGATIVE_DIURNAL = {"125.755", "127.555", "135.655", "137.455", "145.555", "163.555"}
POSITIVE_DIURNAL = {"155.655", "165.555", "175.455", "185.555"}
LOVE = {2: -0.3075, 3: -0.195, 4: -0.132, 5: -0.1032, 6: -0.0892}
DENSITY = 1025.0


def f21(values):
    return "".join("%21.14f" % v for v in values)


def d22(v):
    return ("%22.14E" % v).replace("E", "D")


def read_waves(src, maxdeg):
    waves = []
    with open(src, encoding="latin-1") as f:
        for lineno, line in enumerate(f, 1):
            words = line.split()
            if len(words) < 8:
                continue
            try:
                doodson = float(words[0])
                n, m = int(words[2]), int(words[3])
                coef = [float(w) for w in words[4:8]]
            except ValueError:
                continue  # a header line
            text = "%07.3f" % doodson
            if not (0 < doodson < 1000) or text[3] != "." or not 0 <= m <= n:
                raise ValueError("line %d: bad Doodson number, degree or order" % lineno)
            if 2 <= n <= maxdeg:
                scale = math.sqrt(math.factorial(n + m) /
                                  (math.factorial(n - m) * (2 * n + 1) * (1 if m == 0 else 2)))
                csp, ccp, csm, ccm = (c / scale for c in coef)
                if text[0] == "1":
                    if text in NEGATIVE_DIURNAL:  # chi = -pi/2
                        csp, ccp, csm, ccm = -ccp, csp, -ccm, csm
                    elif text in POSITIVE_DIURNAL:  # chi = +pi/2
                        csp, ccp, csm, ccm = ccp, -csp, ccm, -csm
                    else:
                        raise ValueError("line %d: diurnal wave %s: Doodson-Warburg phase not known"
                                         % (lineno, text))
                waves.append((words[1], text, n, m, [csp, ccp, csm, ccm]))
    return waves


def convert(src, dst, maxdeg=6):
    maxdeg = min(maxdeg, max(LOVE))
    waves = read_waves(src, maxdeg)
    if not waves:
        raise ValueError("no wave of degree 2 to %d in %s" % (maxdeg, src))
    love = [LOVE.get(n, 0.0) for n in range(1, 21)]
    comments = [
        "    Tide heights C+, S+, C-, S- in centimetres per wave, degree and order, from",
        "    %s (degrees 2 to %d), divided by sqrt((n+m)!/((n-m)!(2n+1)(2-d0m)))." % (src.rsplit("/", 1)[-1], maxdeg),
        "    Load Love numbers and sea-water density: IERS Conventions 2010.",
    ]
    lines = [
        ("Ocean tides from %s, degrees 2-%d" % (src.rsplit("/", 1)[-1], maxdeg))[:80],
        "%4d%4d%4d%4d" % (len(comments), len(waves), 0, 0),
        "%4d" % maxdeg,
        f21([0.0, DENSITY, 0.0, 0.0, 0.0]),
        f21(love[0:6]), f21(love[6:12]), f21(love[12:18]), f21(love[18:20]),
    ]
    lines += comments
    for name, text, n, m, coef in waves:
        head = (" " + name)[:13].ljust(13)
        lines.append(head + text + "    " + "%2d%2d" % (n, m) + "  " + "".join(d22(c) for c in coef))
    with open(dst, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")
    return len(waves)


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 1
    try:
        maxdeg = int(argv[3]) if len(argv) == 4 else 6
        count = convert(argv[1], argv[2], maxdeg)
    except (OSError, ValueError) as err:
        sys.stderr.write("fes2otides: %s\n" % err)
        return 1
    print("fes2otides: %d waves written to %s" % (count, argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
