#!/usr/bin/python3
"""Converts an ICGEM gravity-field file (.gfc) into the "TEG" layout of the
gravity-field file that the satellite programs read (keyword POTCOE).

    /usr/bin/python3 tools/icgem2potcoe.py FIELD.gfc OUTPUT [MAXDEG]

ICGEM files (format description: icgem.gfz-potsdam.de, "ICGEM format") carry a
header ending with "end_of_head" (keys modelname, earth_gravity_constant, radius,
max_degree, norm, tide_system) and one record per coefficient:
"gfc n m C S [sigma C, sigma S]".  The coefficients must be fully normalised.

The output layout:
    line 1  title: "  TEG" (characters 3-5 select the layout), model name, source
            file and tide system
    line 2  comment
    line 3  (20X,2E20.10): GM (m^3/s^2), reference radius (m)
    line 4  comment
    then    (6X,2I3,2D21.14): n, m, C, S for every coefficient of degree 1 to
            MAXDEG (at most 999); degree 0 is left out because a record n = m = 0
            ends the reading.
Coefficients are copied unchanged (no tide-system conversion).  Records "gfct"
(ICGEM 2.0 time-variable field) contribute their constant part "gfct" at the
reference epoch; trend and periodic records ("trnd", "dot", "asin", "acos") cannot
be expressed in this layout: they are dropped and counted in a warning.
Exit status 0 on success, 1 with a message on standard error otherwise.
"""
import sys


def fnum(text):
    return float(text.replace("D", "E").replace("d", "e"))


def convert(src, dst, maxdeg=999):
    header = {}
    coef = {}
    dropped = 0
    with open(src, encoding="latin-1") as f:
        for line in f:
            words = line.split()
            if words and words[0] == "end_of_head":
                break
            if len(words) >= 2:
                header[words[0].lower()] = words[1]
        else:
            raise ValueError("no end_of_head line: not an ICGEM file")
        for lineno, line in enumerate(f, 1):
            words = line.split()
            if not words:
                continue
            key = words[0].lower()
            if key in ("gfc", "gfct"):
                if len(words) < 5:
                    raise ValueError("short coefficient record: %r" % line.strip())
                n, m = int(words[1]), int(words[2])
                if n < 0 or m < 0 or m > n:
                    raise ValueError("invalid degree/order in record: %r" % line.strip())
                c, s = fnum(words[3]), fnum(words[4])
                if 1 <= n <= maxdeg:
                    coef[(n, m)] = (c, s)
            elif key in ("trnd", "dot", "asin", "acos"):
                dropped += 1
            else:
                raise ValueError("unknown record keyword: %r" % line.strip())
    norm = header.get("norm", "fully_normalized").lower()
    if norm != "fully_normalized":
        raise ValueError("coefficients are not fully normalised (norm %s)" % norm)
    try:
        gm = fnum(header["earth_gravity_constant"])
        ae = fnum(header["radius"])
    except KeyError as e:
        raise ValueError("header lacks %s" % e)
    if not coef:
        raise ValueError("no coefficients of degree 1 or more")
    model = header.get("modelname", "unknown")
    tide = header.get("tide_system", "unknown")
    name = src.replace("\\", "/").split("/")[-1]
    title = ("  TEG %s (ICGEM file %s, tide system %s)" % (model, name, tide))[:80]

    def d21(x):
        if abs(x) < 1e-99:
            x = 0.0
        return "%21.14E" % x

    with open(dst, "w") as out:
        out.write(title + "\n")
        out.write("converted by icgem2potcoe.py, coefficients unchanged, degree 0 left out\n")
        out.write(" " * 20 + "%20.10E%20.10E\n" % (gm, ae))
        out.write("    N  M        C                    S\n")
        for (n, m) in sorted(coef):
            c, s = coef[(n, m)]
            out.write("COEF  %3d%3d%s%s\n" % (n, m, d21(c), d21(s)))
    return len(coef), dropped


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 1
    try:
        maxdeg = int(argv[3]) if len(argv) == 4 else 999
        count, dropped = convert(argv[1], argv[2], min(maxdeg, 999))
    except (OSError, ValueError) as e:
        sys.stderr.write("icgem2potcoe: %s\n" % e)
        return 1
    if dropped:
        sys.stderr.write("icgem2potcoe: warning: %d time-variable records dropped\n" % dropped)
    print("icgem2potcoe: %d coefficients written to %s" % (count, argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
