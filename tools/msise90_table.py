#!/usr/bin/env python3
"""Writes programs/dynamics/msise90_coefficients.cpp from the MSISE-90 coefficient list.

Input: the 3,200 published MSISE-90 coefficients (A. E. Hedin, J. Geophys. Res. 96,
1159-1172, 1991; block data of the model, stamp "12-MAR-90 15:09:04", "MSISE 90"),
one "ARRAY INDEX VALUE" line each, arrays PT1..PZ2 (50 values), PTM(10), PDM(10,8)
and PAVGM(10) in Fortran storage order.

Usage: tools/msise90_table.py LIST > programs/dynamics/msise90_coefficients.cpp
"""
import sys

PARM = ["PT1", "PT2", "PT3"] + [f"P{c}{k}" for c in "ABCDEFGHIJ" for k in (1, 2, 3)] + ["PK1"] + \
       [f"P{c}{k}" for c in "LMNOPQRSUVWXYZ" for k in (1, 2)]

def main():
    arrays = {}
    for line in open(sys.argv[1]):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, index, value = line.split()
        arrays.setdefault(name, []).append((int(index), value))
    for name, values in arrays.items():
        assert [i for i, _ in values] == list(range(1, len(values) + 1)), name
    flat = lambda names: [v.replace("D", "E") for n in names for _, v in arrays[n]]
    parm = flat(PARM)
    assert len(parm) == 3100 and len(arrays["PTM"]) == 10 and len(arrays["PDM"]) == 80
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
