#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/):
small hand-made files of this system's layouts, one per main path of each
reader, and inputs of the kinds that once overflowed or hung a reader.
Run from anywhere: python3 tests/fuzz/make_seeds.py"""
import math
import os
import struct

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    d = os.path.join(top, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


# Keyword reader.
put("keys", "blocks.inp",
    '\n! comment\nRESULT 1  "OUT/DIFFEQ.RES"\n  ## widget = lineedit\n\nPAIR 2\n  "a"\n  "#b#"\n'
    'TABLE 1 "x" "#y#" "#"\nZERO 0\nNEG -1\nSHORT 3\n  "v1"\n# BEGIN_PANEL\n# END_PANEL\n')
put("keys", "count_beyond_file.inp", "KEY 99999999\n")
put("keys", "decoding_error.inp", "GOOD 1 \"g\"\nNAME 1.5\n")

# DIFFEQ input files (file names without folders: the target runs in a scratch folder).
def diffeq(problem, order="12", tright="3.0", points="5", epoch="CHEBYSHEV", extra=()):
    keys = [("RESULT", "DIFFEQ.RES"), ("PROBLEM_TYP", problem), ("INTEGRATION_ORDER", order),
            ("TRIGHT", tright), ("POINTS_TABULAR", points), ("COLLOC_EPOCH", epoch)] + list(extra)
    return "".join('%s 1  "%s"\n\n' % kv for kv in keys)

put("diffeq", "cos.inp", diffeq("COS"))
put("diffeq", "bessel.inp", diffeq("BESSEL", extra=[("BESSEL_POINTER", "2")]))
put("diffeq", "legendre.inp", diffeq("LEGENDRE", epoch="LEGENDRE", extra=[("LEGENDRE_DEGREE", "6")]))
put("diffeq", "error_coll.inp", diffeq("ERROR_COLL", extra=[("ERROR_T0", "0"), ("ERROR_Q", "6")]))
put("diffeq", "system.inp", diffeq("COS(1ST_ORDER)", epoch="EQUIDISTANT") + 'SYSOUT 1 "DIFFEQ.OUT"\nERRMRG 1 "1"\n')
put("diffeq", "points_beyond_limit.inp", diffeq("EXP", points="2000000000"))
put("diffeq", "error_q_beyond_limit.inp", diffeq("ERROR_COLL", extra=[("ERROR_T0", "0"), ("ERROR_Q", "-2147483648")]))
put("diffeq", "result_is_input.inp", diffeq("COS").replace("DIFFEQ.RES", "DIFFEQ.INP"))


# JPL ephemeris, 6608-byte records: header, constants, data records.
RECL = 6608


def jpl(ss, items, records, ncon=0):
    head = bytearray(RECL)
    for i, t in enumerate([b"JPL TEST EPHEMERIS", b"START", b"END"]):
        head[84 * i:84 * i + len(t)] = t
    struct.pack_into("<3d", head, 2652, *ss)
    struct.pack_into("<i", head, 2676, ncon)
    struct.pack_into("<2d", head, 2680, 149597870.66, 81.30056)
    for i, p in enumerate(items[:12]):
        struct.pack_into("<3i", head, 2696 + 12 * i, *p)
    struct.pack_into("<i", head, 2840, 200)
    if len(items) > 12:
        struct.pack_into("<3i", head, 2844, *items[12])
    out = bytes(head) + bytes(RECL)
    for k in range(records):
        rec = bytearray(RECL)
        t0 = ss[0] + k * ss[2]
        struct.pack_into("<2d", rec, 0, t0, t0 + ss[2])
        for j in range(2, 826):
            struct.pack_into("<d", rec, 8 * j, math.sin(j + k) * 1e-3)
        out += bytes(rec)
    return out


# Items: 11 bodies of 3 components, nutations of 2; 4 coefficients, 1 sub-interval each.
items = []
p = 3
for i in range(13):
    ncm = 2 if i == 11 else 3
    items.append((p, 4, 1))
    p += 4 * ncm
put("jpl", "two_records.eph", jpl((2451536.5, 2451600.5, 32.0), items, 2))
bad = list(items)
bad[0] = (3, 2 ** 31 - 1, 2 ** 31 - 1)
put("jpl", "pointer_table_overflow.eph", jpl((2451536.5, 2451568.5, 32.0), bad, 1))
put("jpl", "record_span_absurd.eph", jpl((0.0, 1e300, 1e-300), items, 1))

# Gravity-field files, one per layout (chosen by characters 3-5 of the title).
put("gravity", "gem.dat", "  GEM-T3 seed\n                   123456.78    9999.999\n"
    "       2 0-4.84165370D-04 0.00000000D+00\n       2 1-1.00000000D-10 2.00000000D-09\n"
    "       0 0 1.00000000D+00 0.00000000D+00\n")
put("gravity", "jgm.dat", "  JGM-3 seed\nskip\n                        3.9860044150E+14    6.3781363000E+06\nskip\n"
    "       2 0-4.84165371736000D-04 0.00000000000000D+00\n       5 5 1.00000000000000D-07 2.00000000000000D-07\n")
put("gravity", "grim.dat", "  GRIM seed\nskip\nskip\n .63781360000000E+07 .29825781000000E+03 .39860044150000E+15 .72921151000000E-04\n"
    "REFERENCE DATE : 2000.00\nskip\nskip\n  2  0DOT  .10000000000000E-10\n"
    "  2  0    -.48416562369644E-03 0.00000000000000E+00\n  2  1    -.10000000000000E-09  .20000000000000E-08\n")
put("gravity", "egm.dat", "  EGM96 seed\nskip\nskip\n6378136.3      3.986004415E+14\nREFERENCE DATE : 2000.00\nskip\nskip\n"
    "               1.1627553E-11  0.000000000000E+00\n              -3.2000000E-11  1.620000000000E-11\n"
    "   2   0 -4.841653717360E-04 0.000000000000E+00\n   3   0  9.572541737920E-07 0.000000000000E+00\n")
put("gravity", "teg.dat", "  TEG-4 seed\nskip\n                        3.9860044150E+14    6.3781363000E+06\nskip\n"
    "        2  0-4.84165371736000D-04 0.00000000000000D+00\n        5  5 1.00000000000000D-07 2.00000000000000D-07\n")
put("gravity", "eigen.dat", "  EIGEN seed\nskip\n      0.3986004415D+15 0.6378136460D+07\n" + "skip\n" * 13 +
    "GRCOEF    2    0 -.484165000000D-03 0.000000000000D+00\nGRDOTA    2    0 0.116280000000D-10 0.500000000000D-10\n"
    "RECOEF    6    0 0.100000000000D-06 0.000000000000D+00\nGRCOEF    5    5 0.100000000000D-06 0.200000000000D-06\n")

# Pole file, date records (layout 1).
def pole_header(cpo="NO", sub="NO"):
    models = "CELESTIAL POLE OFFSETS:" + (cpo + " " * 10)[:10] + " " * 36 + (sub + " " * 10)[:10]
    return "TEST POLE FILE\n----\n" + models + "\n    DATE   TIME   X-POLE   Y-POLE   UT1-UTC  GPS-UTC\nunits\n----\n"


def date_record(y, m, d, h, x, yp, ut1, gps):
    return "%4d %2d %2d %2d %2d %8.5f %8.5f %9.6f  %2d. %-3s %8.5f%8.5f%9.6f\n" % (
        y, m, d, h, 0, x, yp, ut1, gps, "C04", 0.0001, 0.0001, 0.00001)


put("pole", "daily.dat", pole_header() + "".join(
    date_record(2000, 1, 1 + i, 0, 0.1 + 0.001 * i, 0.3, 0.35 - 0.001 * i, 13) for i in range(5)))
put("pole", "ray_model.dat", pole_header("HERRING", "RAY") + date_record(2000, 1, 1, 0, 0.1, 0.2, 0.3, 13)
    + date_record(2000, 1, 2, 0, 0.1, 0.2, 0.3, 13))

# Precise orbit file, SP3-c with positions and velocities of two satellites.
def sp3(version="c", velocities=True):
    sats = ["G01", "R02"]
    s = "#%s%s2000  1  1  0  0  0.00000000       2 ORBIT IGS00 FIT  IGS\n" % (version, "V" if velocities else "P")
    s += "## 1042 518400.00000000   900.00000000 51544 0.0000000000000\n"
    ids = "".join(sats) + "  0" * (17 - len(sats))
    s += "+  %3d   %s\n" % (len(sats), ids)
    s += ("+        " + "  0" * 17 + "\n") * 4
    s += ("++       " + "  2" * len(sats) + "  0" * (17 - len(sats)) + "\n") + ("++       " + "  0" * 17 + "\n") * 4
    s += "%c M  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n"
    s += "%f  1.2500000  1.025000000  0.00000000000  0.000000000000000\n%f  0.0000000  0.000000000  0.00000000000  0.000000000000000\n"
    s += "%i    0    0    0    0      0      0      0      0         0\n" * 2
    s += "/* HAND-MADE SEED OF THE FUZZ TARGET\n" * 4
    for k in range(2):
        s += "*  2000  1  1  0 %2d  0.00000000\n" % (15 * k)
        for j, sat in enumerate(sats):
            s += "P%s %13.6f %13.6f %13.6f %13.6f  7  7  7 120\n" % (sat, 15000.0 + j + k, -20000.0, 10000.0 * (j + 1), 100.0)
            if velocities:
                s += "V%s %13.6f %13.6f %13.6f %13.6f\n" % (sat, 25000.0, 5000.0, -1000.0, 0.01)
        s += "EP  12   13   14  130 -0123456 0000000 0000000 0000000 0000000 0000000\n"
    return s + "EOF\n"


put("precorb", "sp3c_velocities.sp3", sp3())
put("precorb", "sp3a_positions.sp3", sp3("a", False))

# Tabular orbit file.
def dnum(x, w, d):
    return ("%" + str(w) + "." + str(d) + "E") % x


def tab(month=1, year=2000, svns=(1,), data=((1, 7000.0, 0.0, 0.0), (2, 6999.0, 100.0, 0.0))):
    s = " " * 43 + "TITLE     " + " " * 9 + "J2000.0\n\n"
    for e in ((month, 1, year, 0, 0, 0), (month, 1, year, 0, 5, 0)):
        s += "%4d%5d %d" % e[:3] + dnum(e[3], 20, 12) + dnum(e[4], 20, 12) + dnum(e[5], 20, 12) + "\n"
    s += dnum(300.0, 19, 12) + "%5d\n" % 2
    s += dnum(0.1, 24, 12) + " " + dnum(0.05, 24, 12) + " " + dnum(0.35, 24, 12) + "\n"
    s += " " * 10 + "\n" * 3
    s += "%5d\n" % len(svns)
    for n in svns:
        s += "SVN%8d\n%s\n" % (n, " " * 10)
    for d in data:
        s += "%5d" % d[0] + "".join(dnum(v, 25, 15) for v in d[1:]) + "\n"
    return s


put("taborbit", "one_satellite.tab", tab())
put("taborbit", "month_beyond_int.tab", tab(month=2147483647))
put("taborbit", "year_int_min.tab", tab(year=-2147483648))

# Satellite-information file.
def sat_record(svn, flag):
    return "%3d%5d   %-9s%6d     %-40s%10.1f%11.4f%6d%11.4f%11.4f%11.4f%11.4f%6d%11.4f%6d" % (
        svn, 1, "TESTSAT", flag, "", 1000.0, 0.0, 1, 1.0, 0.0, 0.0, 0.0, 0, 0.0, 0)


s = "".join("SATELLITE INFORMATION FOR TESTS, LINE %d\n" % i for i in range(1, 9))
s += "RADIATION PRESSURE MODEL : TESTMOD \n\nPART 1: PHYSICAL SATELLITE PARAMETERS\nPRN BLOCK   IDENT    ATTFLG      WINDOW\n---\n"
s += "".join(sat_record(900 + f, f) + "\n" for f in range(1, 4)) + "\nPART 2: ON-BOARD SENSORS\nPRN   SENSOR\n---\n"
s += "%3d   %-20s     %-40s   %10.4f%10.4f%10.4f   %8.4f%8.4f%8.4f   %8.4f%8.4f%8.4f\n\n" % (
    901, "SLR", "", 1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0)
put("satinfo", "two_parts.dat", s)

# Station coordinates: Cartesian and ellipsoidal records.
head = ("STATION COORDINATES OF THE TEST NETWORK\n--------------------------------------\n"
        "LOCAL GEODETIC DATUM: %-16s  EPOCH:     \n\nNUM  STATION NAME           X (M)          Y (M)          Z (M)\n\n" % "WGS - 84")
put("stations", "cartesian.crd", head + "%3d  %-16s%15.4f%15.4f%15.4f\n" % (1, "ZIMMERWALD", 4331297.0, 567555.6, 4633133.7)
    + "%3d  %-16s%15.4f%15.4f%15.4f\n" % (2, "WETTZELL", 4075580.5, 931853.9, 4801568.2))
put("stations", "ellipsoidal.crd", head + "%3d  %-16s  %c%2d%3d%9.5f  %c%3d%3d%9.5f%11.4f\n" % (
    1, "ZIMMERWALD", "+", 46, 52, 37.54, "+", 7, 27, 56.99, 956.34) + "%3d  %-16s  %c%2d%3d%9.5f  %c%3d%3d%9.5f%11.4f\n" % (
    2, "WETTZELL", "+", 49, 8, 39.12, "+", 12, 52, 44.05, 666.0))

# Observation records: MPC 80-column lines (one two-line record), and short lines.
put("observations", "mpc.obs",
    "     K04A00A  C2004 01 01.12345 01 02 03.456 +04 05 06.78          18.5 V      500\n"
    "     K04A00A  C2004 01 02.12345 01 03 03.456 +04 06 06.78          18.6 V      568\n"
    "     K04A00A  s2004 01 02.12345 1 - 3456.7890 - 1234.5678 + 2345.6789        568\n")
put("observations", "short.obs", "2004 01 01.5 01 02 03.4 +04 05 06\n\n")

# Attitude files: matrices after a reference epoch, and tagged quaternion lines.
s = "51544.  reference epoch\n* comment line\n"
for k in range(3):
    w = math.radians(10 * k)
    e = [0.125 * k, math.cos(w), -math.sin(w), 0, math.sin(w), math.cos(w), 0, 0, 0, 1]
    s += "".join("%18.14f" % x for x in e) + "\n"
put("attitude", "matrices.dat", s)
put("attitude", "quaternions.dat", "%TEST\ntim 2000 01 01 12 00 00.0000000\natt      0.0000000000  0.0000000000  0.0000000000  1.0000000000\n"
    "tim 2000 01 01 12 01 00.0000000\natt      0.0000000000  0.0000000000  0.1000000000  0.9949874371\n")

# Ocean-tide file.
def f21(x):
    return "%21.14f" % x


def dfield(x):
    return ("%22.14E" % x).replace("E", "D")


s = "OCEAN TIDE MODEL FOR TESTS\n%4d%4d%4d%4d\n  20\n" % (2, 2, 0, 0)
s += f21(6.378137) + f21(1025.0) + f21(9.780327) + f21(0.0) + f21(1.0) + "\n"
love = [-0.3075, -0.195, -0.132, -0.1032, -0.0892, -0.0785, -0.0699, -0.0627, -0.0567, -0.0517,
        -0.0473, -0.0434, -0.0401, -0.0372, -0.0346, -0.0322, -0.0302, -0.0283, -0.0266, -0.025]
for i, l in enumerate(love):
    s += f21(l) + ("\n" if i % 6 == 5 or i == 19 else "")
s += "   1 FIRST COMMENT\n     SECOND\n"
for doodson, n, m in (("255.555", 2, 2), ("165.555", 3, 1)):
    s += " %-12s%s    %2d%2d  " % ("WAVE", doodson, n, m) + "".join(dfield(x) for x in (1.5, -0.5, 0.25, 0.1)) + "\n"
put("tides", "two_waves.dat", s)

# Record layouts (first line) and records.
put("fmt", "numbers.txt", "(F20.8,2D24.10,I5,A8)\n        1.25000000   -0.1234567890D+01    0.5000000000E-03   12text\n   1.0+05  -7\n")
put("fmt", "groups.txt", "(//' TITLE',I3/2(1X,F8.3),3X,E12.4E3)\n  1.5 2.5\n")
put("fmt", "nested_repeats.txt", "( 13331(X 13331(X)))\n")

# Menu input files.
put("menu", "panel.inp", '\nVALUE 1  "$JD+1"\n  ## widget = lineedit\n\nTABLE 2\n  "a" "b"\n  "c" "d"\n  ## widget = uniline\n\n'
    '# BEGIN_PANEL NO_CONDITION ####\n# Value > %%%%%% <   # VALUE\n# END_PANEL ####\n')
put("menu", "date_offset_huge.inp", '\nVALUE 1  "$JD+(2147483647)"\n  ## widget = uniline\n')


# Keyword input file of one value per keyword (a program's options).
def options(pairs):
    return "".join('%s 1  "%s"\n\n' % kv for kv in pairs)


# Accelerometer files: records (7F19.14) after the frame and the reference epoch.
def acc_record(t, *v):
    return "".join("%19.14f" % x for x in (t,) + v) + "\n"


put("accelerometer", "three_records.dat", "RSW accelerations\n# comment line\n52000.\n"
    + acc_record(0.0, 1, 2, 3, 4, 5, 6) + acc_record(0.5, 2, 3, 4, 5, 6, 7) + acc_record(1.0, 3, 4, 5, 6, 7, 8)
    + "EOF\n" + acc_record(2.0, 9, 9, 9, 9, 9, 9))
put("accelerometer", "wrong_frame.dat", "XYZ\n52000.\n" + acc_record(0.0, 1, 2, 3, 4, 5, 6) + acc_record(0.01, 1, 2, 3, 4, 5, 6))
put("accelerometer", "bad_record.dat", "RSW\n52000.\n" + acc_record(0.0, 1, 2, 3, 4, 5, 6) + "   zero   one\n")

# LOWDYN options: orbit determination of a low satellite, and the ephemeris mode.
ldy = [("SATTYP", "LEO"), ("BOOK_VANTREL", "0"), ("EPHORB", "ORBIT_DET(PSEUDO_OBS)"), ("SCREEN_OBS", "1"),
       ("SCREEN_OBS_AFTER", "2"), ("UPPER_N", "70"), ("UPPER_M", "60"), ("POT_EST", "1"), ("POT_LIM", "1"),
       ("POT_LIM_N", "20"), ("POT_LIM_M", "10"), ("POT_IND", "1"), ("SUNGRAV", "1"), ("MOONGRAV", "1"),
       ("TIDES", "1"), ("GENREL", "1"), ("NGR_ACC", "0"), ("DRAG_AM_RATIO", "0.004"), ("RPR0", "1"),
       ("AIRDRAG", "1"), ("ALBEDO", "1"), ("RMS_APRIORI", "0.01"), ("INTEGRATION_ORDER", "10"),
       ("INITIAL_STEP", "60"), ("ITER_STEP", "3"), ("MAXVEL", "1.0D-5"), ("CREATE_STD", "1"),
       ("CREATE_EPHFILE", "1"), ("SPAC_SP3_TAB", "30"), ("STD_ORDER", "12"), ("STD_LENGTH", "3600"),
       ("INTEGRATION_ORDER_VAR", "8"), ("STEP_VAR", "1"), ("TABSP3", "OTHER"), ("RMS_RATIO_1", "3"),
       ("SATNUM", "5"), ("NUM_ITER_ODET", "4"), ("NEW_ARC_GAP", "30"), ("NEW_ARC_AFTER", "1440"),
       ("OFF_ACC", "1"), ("OFFSET_ESTIMATE", "1"), ("NEW_OFFSET_GAP", "600"), ("RSW_DYX", "RSW"),
       ("R_D", "1"), ("SC_DIRRAD", "1"), ("SC_ALBEDO", "1"), ("STOPUL", "1"), ("STOCH_MAN", "0"),
       ("GAP_STOCH_R", "60"), ("RMS_STOCH_R", "1E-6")]
put("lowdynopts", "orbit_det.inp", options(ldy) + 'POT_IND_NM 2\n  "2 0"\n  "3 1"\n')
put("lowdynopts", "ephemeris.inp", options(
    [("SATTYP", "GPS/GLONASS"), ("EPHORB", "EPHEMERIS"), ("YEAR", "2004"), ("MONTH", "3"), ("DAY", "1.5"),
     ("INT_LENGTH", "-1.25"), ("LONG_NODE", "1"), ("ECCENTRICITY", "0.001"), ("INCLINATION", "98.5"),
     ("NODE", "45"), ("PERIHELION", "90"), ("PERIHELION_PASSING", "12.5"), ("USE_REV", "1"),
     ("REV_PER", "0.07"), ("TAB_INT", "5"), ("EOP_PA", "CORRECT"), ("UPPER_N", "8"), ("UPPER_M", "8"),
     ("POT_EST", "0"), ("SATNUM", "")]))
put("lowdynopts", "bad_integer.inp", options([("SATTYP", "LEO"), ("BOOK_VANTREL", "0"), ("EPHORB", "EPHEMERIS"),
                                             ("YEAR", "20x4")]))

# FITKEP options: minor planet with automatic answers, satellite with a boundary-value orbit.
put("fitkepopts", "minor_planet.inp", options(
    [("PLA_SAT", "M_PLANET"), ("INC_JUPITER", "1"), ("INC_SATURN", "1"), ("INC_NSELE", "1"),
     ("CIRC_THREE", "CIRCULAR_ORBIT"), ("AUTO_MODE", "1"), ("AUTO_FOBS", "1"), ("AUTO_LOBS", "5"),
     ("AUTO_IMPRV", "2"), ("AUTO_MARKS", "0"), ("AUTO_CIRC", "1"), ("CCD_MODE", "1")]))
put("fitkepopts", "satellite.inp", options(
    [("PLA_SAT", "SATELLITE"), ("INC_OBLATE", "1"), ("INC_MOON", "0"), ("INC_SUN", "1"),
     ("INC_NSELE", "0"), ("CIRC_THREE", "BOUNDARY_VALUE"), ("ANALYTICAL_NUMERICAL", "NUMERICAL"), ("PARABOLIC_SOLUTION", "1"),
     ("AUTO_MODE", "0"), ("CCD_MODE", "0")]))
# (The perturbing bodies are read after the options that decide whether they act.)
head = [("PLA_SAT", "SATELLITE"), ("INC_NSELE", "0"), ("CIRC_THREE", "CIRCULAR_ORBIT"), ("AUTO_MODE", "0")]
put("fitkepopts", "bad_integer.inp", options(head + [("INC_OBLATE", "yes")]))
put("fitkepopts", "integer_beyond_int.inp", options(head + [("INC_OBLATE", "4294967297")]))

# FITKEP's ET-UT table (1X,F6.1,F8.2,2X,I1): a heading and three years; a year written with an exponent.
put("etut", "table.dat", "Delta T\n 2000.0   63.83  0\n 2001.0   64.09  0\n 2002.5   64.30  0\n")
put("etut", "exponent.dat", " 1999.0   63.00  0\n 1E+99    0.00  0\n")

# NBODIX options: Jupiter, Saturn and a test body with variational equations.
nb = [("INI_DE_200", "0"), ("NEWTON_RELATIV", "NEWTON-EULER"), ("YEAR", "2000"), ("MONTH", "1"), ("DAY", "1.0"),
      ("INT_LENGTH", "-1.0"), ("TAB_INT_OUT", "10.0"), ("SAMP_INVAR", "1"), ("FIXED_AUTO", "FIXED"),
      ("COLLOC_MULTI", "MULTISTEP"), ("INTEGRATION_ORDER", "12"), ("INITIAL_STEP", "5.0"), ("MAXVEL", "1.0D-10"),
      ("ITER_STEP", "1"), ("REF_PLANET", "JUPITR"), ("REV_PER", "0.9"), ("ECCENTRICITY", "0.1"),
      ("INCLINATION", "2.0"), ("NODE", "50.0"), ("PERIHELION", "30.0"), ("PERIHELION_PASSING", "0.2"),
      ("INC_VAR", "1"), ("VAR_SAMP", "1"), ("VAR_A", "1"), ("VAR_E", "0"), ("VAR_I", "0"), ("VAR_N", "0"),
      ("VAR_P", "0"), ("VAR_U", "1")]
for sfx in ("MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"):
    nb += [("INC_" + sfx, "1" if sfx in ("JUPITER", "SATURN", "MINOR") else "0"), ("NREV_" + sfx, "0"),
           ("SAMP_" + sfx, "1")]
put("nbodixopts", "test_body.inp", options(nb))
put("nbodixopts", "automatic.inp", options(
    [(k, {"FIXED_AUTO": "AUTO", "NEWTON_RELATIV": "RELATIVISTIC", "INC_VAR": "0"}.get(k, v)) for k, v in nb]))
put("nbodixopts", "step_zero.inp", options([(k, "0" if k == "INITIAL_STEP" else v) for k, v in nb]))

# LOWDYN's angle observations ((1X,A16,1X,A35,F17.9,F13.9,F13.8)), then "#ELEAPR" and the a-priori elements.
def angle(station, obj, mjd, ra, de):
    return " %-16s %-35s%17.9f%13.9f%13.8f\n" % (station, obj, mjd, ra, de)


ele = "A PRIORI ELEMENTS\n\n\n%-23s%20.9f\n\n\n" % ("REFERENCE EPOCH (MJD):", 51545.0)
ele += "".join("%-7s%20.6f\n" % ("VALUE", x) for x in (26560000.0, 0.01, 55.0, 120.0, 30.0, 600.0))
put("angleobs", "two_observations.txt", angle("ZIMMERWALD", "GPS BIIR-2  (PRN 13)", 51545.5, 19.3015, 40.3045)
    + angle("ZIMMERWALD", "GPS BIIR-2  (PRN 13)", 51545.51, 19.4015, 40.4045) + "#ELEAPR\n" + ele)
put("angleobs", "no_observations.txt", "#ELEAPR\n" + ele)
put("angleobs", "short_elements.txt", angle("ZIMMERWALD", "X", 51545.5, 1.0, 2.0) + "#ELEAPR\nA PRIORI\n")
# An epoch beyond the calendar's integer years (once an overflow in the date conversion).
put("angleobs", "epoch_beyond_calendar.txt",
    " %-16s %-35s%17s%13.9f%13.8f\n" % ("ZIMMERWALD", "X", "51500000000.0", 12.3015, -5.3045) + "#ELEAPR\n" + ele)
