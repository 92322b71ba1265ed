#!/usr/bin/python3
"""Converts an ocean-tide model in the IERS Conventions layout (tide heights per
Doodson number, as the file fes2004.dat of the IERS Conventions 2010, chapter 6)
into the ocean-tide file that LOWDYN reads through the keyword OTIDES.

    /usr/bin/python3 tools/fes2otides.py MODEL.dat OUTPUT [MAXDEG]

MAXDEG: highest degree written, 2 to 6 (default 6); another value is refused.

Input: header lines up to the column header line that begins with "Doodson",
then one line per wave, degree and order, twelve columns:
    Doodson Darwin n m Csin+ Ccos+ Csin- Ccos- C+ eps+ C- eps-
with the heights in centimetres (numbers with E or D exponents); Csin = C sin(eps) and Ccos = C cos(eps) are the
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

Only degrees 2 to MAXDEG are kept: the load Love numbers k'2 ... k'6 are those of
the IERS Conventions 2010 (Table 6.7); the others are written as 0 and no wave of
those degrees is kept. The density of sea water is the Conventions' 1025 kg/m^3.
Coefficients are copied unchanged.

Checks (the whole file is read before anything is written): after the column
header, every line that is not blank or a comment ("#" in column 1) is a wave
record of twelve columns: a Doodson number ddd.ddd (a leading zero may be left
out), a Darwin name, whole numbers 0 <= m <= n, eight complete finite numbers,
the amplitudes C+ and C- equal to the hypotenuses of (Csin+, Ccos+) and (Csin-,
Ccos-) to their four printed decimals; the file ends with a line end (a file cut
inside its last record is refused).  Repeated records: a wave, degree and order
given twice is refused, naming both lines.  Waves need not have every degree and
order (FES2004's equilibrium waves Om1 and Om2 have degree 2 order 0 only).  Records of degree 1 and of degrees above MAXDEG are left out and counted in the
summary.

The output is written under a temporary name in the output's folder and renamed
when complete: a failed run leaves no output file (and an earlier one unchanged).
Exit status 0 on success (summary on standard output), 1 with a message naming the
input file, the line and what is wrong on standard error otherwise.
"""
import math
import re
import sys

from wholefile import write_lines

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


NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?$")
DOODSON = re.compile(r"^\d{1,3}\.\d{3}$")


def number(text, where, what):
    if not NUMBER.match(text):
        raise ValueError("%s: %s %r is not a complete number" % (where, what, text))
    value = float(text.replace("D", "E").replace("d", "e"))
    if not math.isfinite(value):
        raise ValueError("%s: %s %r is not finite" % (where, what, text))
    return value


def read_waves(src, maxdeg):
    """Reads the whole file SRC; returns the waves of degrees 2 to MAXDEG (Darwin
    name, Doodson text, n, m, four coefficients) in file order and the number of
    records left out (degree 1, degrees above MAXDEG)."""
    try:
        with open(src, "rb") as f:
            text = f.read().decode("latin-1")
    except OSError as e:
        raise ValueError("%s: %s" % (src, e.strerror or e))
    lines = text.split("\n")
    ends_with_newline = text.endswith("\n")
    if ends_with_newline:
        lines.pop()
    head = None
    for i, line in enumerate(lines):
        words = line.split()
        if words and words[0].lower() == "doodson":
            head = i
            break
    if head is None:
        raise ValueError("%s: no column header line (\"Doodson Darw n m Csin+ ...\")" % src)
    waves = []
    seen = {}  # (doodson, n, m) -> line
    left_out = 0
    last = None
    for i in range(head + 1, len(lines)):
        line = lines[i]
        if not line.strip() or line.startswith("#"):
            continue
        lineno = i + 1
        where = "%s, line %d" % (src, lineno)
        words = line.split()
        if len(words) != 12:
            raise ValueError("%s: %d columns, a wave record has 12 (Doodson Darwin n m Csin+ Ccos+ "
                             "Csin- Ccos- C+ eps+ C- eps-)" % (where, len(words)))
        last = i
        if not DOODSON.match(words[0]):
            raise ValueError("%s: Doodson number %r is not ddd.ddd" % (where, words[0]))
        text_d = "%07.3f" % float(words[0])
        try:
            n, m = int(words[2]), int(words[3])
        except ValueError:
            raise ValueError("%s: degree and order %r %r are not whole numbers" % (where, words[2], words[3]))
        if not 0 <= m <= n:
            raise ValueError("%s: invalid degree/order %d %d" % (where, n, m))
        names = ("Csin+", "Ccos+", "Csin-", "Ccos-", "C+", "eps+", "C-", "eps-")
        vals = [number(w, where, what) for w, what in zip(words[4:12], names)]
        for k, (a, b) in enumerate(((vals[0], vals[1]), (vals[2], vals[3]))):
            amp = vals[4 + 2 * k]
            if abs(math.hypot(a, b) - amp) > 6e-5 + 1e-6 * amp:
                raise ValueError("%s: %s %s differs from the hypotenuse %.6f of its Csin and Ccos"
                                 % (where, names[4 + 2 * k], words[8 + 2 * k], math.hypot(a, b)))
        key = (text_d, n, m)
        if key in seen:
            raise ValueError("%s: wave %s degree %d order %d given again (first on line %d)"
                             % (where, text_d, n, m, seen[key]))
        seen[key] = lineno
        if not 2 <= n <= maxdeg:
            left_out += 1
            continue
        scale = math.sqrt(math.factorial(n + m) /
                          (math.factorial(n - m) * (2 * n + 1) * (1 if m == 0 else 2)))
        csp, ccp, csm, ccm = (c / scale for c in vals[0:4])
        if text_d[0] == "1":
            if text_d in NEGATIVE_DIURNAL:  # chi = -pi/2
                csp, ccp, csm, ccm = -ccp, csp, -ccm, csm
            elif text_d in POSITIVE_DIURNAL:  # chi = +pi/2
                csp, ccp, csm, ccm = ccp, -csp, ccm, -csm
            else:
                raise ValueError("%s: diurnal wave %s: Doodson-Warburg phase not known" % (where, text_d))
        waves.append((words[1], text_d, n, m, [csp, ccp, csm, ccm]))
    if last is not None and last == len(lines) - 1 and not ends_with_newline:
        raise ValueError("%s, line %d: the file ends inside this record (no line end): cut?" % (src, last + 1))
    return waves, left_out


def convert(src, dst, maxdeg=6):
    waves, left_out = read_waves(src, maxdeg)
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
    write_lines(dst, lines)
    return len(waves), left_out


def main(argv):
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        sys.stdout.write(__doc__)
        return 0
    if len(argv) not in (3, 4):
        sys.stderr.write("fes2otides: usage: fes2otides.py MODEL.dat OUTPUT [MAXDEG] (--help: the formats and checks)\n")
        return 1
    maxdeg = max(LOVE)
    if len(argv) == 4:
        try:
            maxdeg = int(argv[3])
        except ValueError:
            maxdeg = 0
        if not 2 <= maxdeg <= max(LOVE):
            sys.stderr.write("fes2otides: MAXDEG %s out of range (2 to %d, the degrees of the load Love "
                             "numbers)\n" % (argv[3], max(LOVE)))
            return 1
    try:
        count, left_out = convert(argv[1], argv[2], maxdeg)
    except (OSError, ValueError) as err:
        sys.stderr.write("fes2otides: %s\n" % err)
        return 1
    print("fes2otides: %d wave records of degrees 2 to %d written to %s; %d records of other degrees "
          "left out" % (count, maxdeg, argv[2], left_out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
