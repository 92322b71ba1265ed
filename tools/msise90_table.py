#!/usr/bin/env python3
"""Writes programs/dynamics/msise90_coefficients.cpp from the MSISE-90 coefficient list.

Input: the 3,200 published MSISE-90 coefficients (A. E. Hedin, J. Geophys. Res. 96,
1159-1172, 1991; block data of the model, stamp "12-MAR-90 15:09:04", "MSISE 90"),
one "ARRAY INDEX VALUE" line each, arrays PT1..PZ2 (50 values), PTM(10), PDM(10,8)
and PAVGM(10) in Fortran storage order.

Usage: tools/msise90_table.py LIST > programs/dynamics/msise90_coefficients.cpp
"""
import re
import sys

PARM = ["PT1", "PT2", "PT3"] + [f"P{c}{k}" for c in "ABCDEFGHIJ" for k in (1, 2, 3)] + ["PK1"] + \
       [f"P{c}{k}" for c in "LMNOPQRSUVWXYZ" for k in (1, 2)]

NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?$")
SIZES = dict([(n, 50) for n in PARM] + [("PTM", 10), ("PDM", 80), ("PAVGM", 10)])


def fail(message):
    sys.exit("msise90_table: %s" % message)


def main():
    if len(sys.argv) != 2:
        fail("usage: tools/msise90_table.py LIST > programs/dynamics/msise90_coefficients.cpp")
    src = sys.argv[1]
    arrays = {}
    try:
        with open(src) as f:
            text = f.read().splitlines()
    except (OSError, UnicodeError) as e:
        fail("%s: %s" % (src, getattr(e, "strerror", None) or e))
    for i, line in enumerate(text, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        words = line.split()
        where = "%s, line %d" % (src, i)
        if len(words) != 3 or words[0] not in SIZES or not words[1].isdigit() or not NUMBER.match(words[2]):
            fail("%s: not \"ARRAY INDEX VALUE\" of the arrays %s" % (where, ", ".join(SIZES)))
        name, index, value = words
        if int(index) != len(arrays.get(name, [])) + 1:
            fail("%s: %s(%s) out of order (%s(%d) expected)" % (where, name, index, name, len(arrays.get(name, [])) + 1))
        arrays.setdefault(name, []).append((int(index), value))
    for name, size in SIZES.items():
        if len(arrays.get(name, [])) != size:
            fail("%s: %d values of %s, the model has %d" % (src, len(arrays.get(name, [])), name, size))
    flat = lambda names: [v.replace("D", "E").replace("d", "e") for n in names for _, v in arrays[n]]
    parm = flat(PARM)
    out = sys.stdout
    out.write("// MSISE-90 coefficient tables: the model's published coefficients\n"
              "// (A. E. Hedin, J. Geophys. Res. 96, 1159-1172, 1991; model stamp\n"
              "// \"12-MAR-90   15:09:04\", \"MSISE 90\"), 3,200 values, taken from the block data\n"
              "// of the public double-precision copy of the model distributed with IRBEM\n"
              "// (source/msise90.f).  Written by tools/msise90_table.py; do not edit.\n"
              "#include \"msise90.h\"\n\nnamespace tl {\n\n")
    def block(name, values):
        out.write(f"static const double {name}[{len(values)}] = {{\n")
        for i in range(0, len(values), 5):
            out.write("    " + ", ".join(values[i:i + 5]) + ",\n")
        out.write("};\n\n")
    block("kParm", parm)
    block("kPtm", flat(["PTM"]))
    block("kPdm", flat(["PDM"]))
    block("kPavgm", flat(["PAVGM"]))
    out.write("// Layout of the parameter block: PT(150), PD(150,9), PS(150), PDL(25,2),\n"
              "// PTL(100,4), PMA(100,10), each column-major.\n"
              "const Msise90Tables& msise90Tables() {\n"
              "  static const Msise90Tables tables{kParm, kParm + 150, kParm + 1500, kParm + 1650,\n"
              "                                    kParm + 1700, kParm + 2100, kPtm, kPdm, kPavgm};\n"
              "  return tables;\n}\n\n}  // namespace tl\n")

main()
