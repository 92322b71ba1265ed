#!/usr/bin/python3
"""Converts an ICGEM gravity-field file (.gfc) into the "TEG" layout of the
gravity-field file that the satellite programs read (keyword POTCOE).

    /usr/bin/python3 tools/icgem2potcoe.py [--tide SYSTEM] FIELD.gfc OUTPUT [MAXDEG]

ICGEM files (format description: icgem.gfz-potsdam.de, "ICGEM format") carry a
header ending with "end_of_head" (keys modelname, earth_gravity_constant, radius,
max_degree, norm, tide_system) and one record per coefficient:
"gfc n m C S [sigma C, sigma S]".  The coefficients must be fully normalised.

The output layout:
    line 1  title: "  TEG" (characters 3-5 select the layout), model name, "zero
            tide", source file and the tide system of the source
    line 2  comment
    line 3  (20X,2E20.10): GM (m^3/s^2), reference radius (m)
    line 4  comment
    then    (6X,2I3,2D21.14): n, m, C, S for every coefficient of degree 1 to
            MAXDEG (at most 999); degree 0 is left out because a record n = m = 0
            ends the reading.
Tide system: the force model's permanent-tide term assumes a zero-tide field (its
C20 holds the permanent deformation of the Earth), so the field is written as a
zero-tide field.  A "tide_free" field gets the permanent deformation added to C20,
with the value of the EGM96 report (Lemoine et al. 1998) that NGA also used for
EGM2008, Love number 0.3:
    C20(zero tide) = C20(tide free) - 3.11080e-8 * 0.3 / sqrt(5)   (= -4.1735762e-9)
which turns EGM2008's published tide-free C20 into its published zero-tide C20 to
all 15 digits (the A0*H0*k20 of the IERS Conventions 2010, section 6.2.2, with
k20 = 0.3 is within 7e-13 of it).
A "zero_tide" field is copied unchanged.  A "mean_tide" field, another system or a
header without "tide_system" is refused naming the file; "--tide tide_free" or
"--tide zero_tide" states the system of a file whose header does not name it.
All other coefficients are copied unchanged.  Records "gfct"
(ICGEM 2.0 time-variable field) contribute their constant part "gfct" at the
reference epoch; trend and periodic records ("trnd", "dot", "asin", "acos") cannot
be expressed in this layout: they are dropped and counted in a warning.
Exit status 0 on success, 1 with a message on standard error otherwise.
"""
import math
import sys

# Permanent deformation of the Earth in the fully normalised C20 (zero tide less tide
# free), with the conventional Love number 0.3 of EGM96 and EGM2008.
PERMANENT_C20 = -3.11080e-8 * 0.3 / math.sqrt(5.0)

# What each tide system of an ICGEM header adds to C20 to give the zero-tide value.
TO_ZERO_TIDE = {"tide_free": PERMANENT_C20, "zero_tide": 0.0}


def tide_key(text):
    return text.strip().lower().replace("-", "_")


def fnum(text):
    return float(text.replace("D", "E").replace("d", "e"))


def convert(src, dst, maxdeg=999, tide_given=None):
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
    name = src.replace("\\", "/").split("/")[-1]
    tide = tide_key(header["tide_system"]) if "tide_system" in header else None
    if tide is None:
        if tide_given is None:
            raise ValueError("%s: the header names no tide_system; state it with "
                             "--tide tide_free or --tide zero_tide" % src)
        tide = tide_key(tide_given)
    elif tide_given is not None and tide_key(tide_given) != tide:
        raise ValueError("%s: the header's tide_system %s differs from --tide %s"
                         % (src, tide, tide_given))
    if tide not in TO_ZERO_TIDE:
        raise ValueError("%s: tide_system %s cannot be converted; only tide_free and "
                         "zero_tide fields are accepted" % (src, tide))
    if (2, 0) in coef:
        c20, s20 = coef[(2, 0)]
        coef[(2, 0)] = (c20 + TO_ZERO_TIDE[tide], s20)
    title = ("  TEG %s zero tide (ICGEM file %s, %s)" % (model[:24], name, tide))[:80]

    def d21(x):
        if abs(x) < 1e-99:
            x = 0.0
        return "%21.14E" % x

    with open(dst, "w") as out:
        out.write(title + "\n")
        if TO_ZERO_TIDE[tide]:
            out.write("converted by icgem2potcoe.py, C20 tide free to zero tide, degree 0 left out\n")
        else:
            out.write("converted by icgem2potcoe.py, coefficients unchanged, degree 0 left out\n")
        out.write(" " * 20 + "%20.10E%20.10E\n" % (gm, ae))
        out.write("    N  M        C                    S\n")
        for (n, m) in sorted(coef):
            c, s = coef[(n, m)]
            out.write("COEF  %3d%3d%s%s\n" % (n, m, d21(c), d21(s)))
    return len(coef), dropped


def main(argv):
    argv = list(argv)
    tide_given = None
    if len(argv) >= 3 and argv[1] == "--tide":
        tide_given = argv[2]
        del argv[1:3]
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 1
    try:
        maxdeg = int(argv[3]) if len(argv) == 4 else 999
        count, dropped = convert(argv[1], argv[2], min(maxdeg, 999), tide_given)
    except (OSError, ValueError) as e:
        sys.stderr.write("icgem2potcoe: %s\n" % e)
        return 1
    if dropped:
        sys.stderr.write("icgem2potcoe: warning: %d time-variable records dropped\n" % dropped)
    print("icgem2potcoe: %d coefficients written to %s" % (count, argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
