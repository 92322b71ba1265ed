#!/usr/bin/python3
"""Converts an ICGEM gravity-field file (.gfc) into the "TEG" layout of the
gravity-field file that the satellite programs read (keyword POTCOE).

    /usr/bin/python3 tools/icgem2potcoe.py [--tide SYSTEM] [--epoch YYYYMMDD]
                                           FIELD.gfc OUTPUT [MAXDEG]

MAXDEG: highest degree written, 1 to 999 (default 999); a field of lower degree
is written whole.

Input (ICGEM format description, icgem.gfz-potsdam.de, versions 1.0 and 2.0):
free text, then the header keywords, one per line ("keyword value"; from the line
"product_type" on when the file has one), ending with the line "end_of_head".
Keywords read: product_type (gravity_field), modelname (the whole rest of the
line), earth_gravity_constant, radius, max_degree, errors, norm (default
fully_normalized; other norms are refused), tide_system, format.  Then one record
per line:
    gfc  n m C S [sigma C sigma S] [more numbers]   static coefficient
    gfct n m C S [sigma C sigma S] t0 [t1]          time-variable piece
    trnd|dot n m C S [sigmas] [t0 t1]               rate
    asin|acos n m C S [sigmas] [t0 t1] period       periodic term
Numbers may have E or D exponents; epochs are yyyymmdd[.hhmm].  The sigma columns
are present unless the header says "errors no"; further numeric columns of a
"gfc" record (a flag in some fields) are not read.

Checks (the whole file is read before anything is written): the header has
earth_gravity_constant, radius and max_degree, each once; every record has the
number of words of its kind, every number is complete and finite, 0 <= m <= n <=
max_degree; every coefficient (n, m) of degrees 2 to max_degree has a value (the
records of degrees 0 and 1 may be absent; degree 0 is never written); the file
ends with a line end (a file cut inside its last record is refused).
Repeated records: a coefficient given twice by "gfc" records is refused, naming
both lines.  Time-variable fields follow the format's definition: the value of a
coefficient at an epoch is its "gfc" value plus every "gfct" piece whose interval
t0 <= epoch < t1 holds the epoch (an ICGEM 1.0 "gfct" record, with t0 only, is the
value at t0 whatever the epoch, and --epoch is refused for such a file); the layout written has no time terms, so the field
is taken at one epoch: --epoch, or by default the latest t0 of the file's "gfct"
records, and
trend and periodic records ("trnd", "dot", "asin", "acos") are left out.  The
pieces not holding the epoch and the left-out records are counted in the summary
line "icgem2potcoe: warning: N time-variable records dropped (...)" on standard
error.

The output layout:
    line 1  title: "  TEG" (characters 3-5 select the layout), model name, "zero
            tide", source file and the tide system of the source
    line 2  comment
    line 3  (20X,2E20.10): GM (m^3/s^2), reference radius (m)
    line 4  comment
    then    (6X,2I3,2D21.14): n, m, C, S for every coefficient of degree 1 to
            MAXDEG (degree 1 as zeros when the file leaves it out, as a field
            centred on the Earth's centre of mass has it); degree 0 is left out
            because a record n = m = 0 ends the reading.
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
All other coefficients are copied unchanged.

The output is written under a temporary name in the output's folder and renamed
when complete: a failed run leaves no output file (and an earlier one unchanged).
Exit status 0 on success (summary on standard output), 1 with a message naming the
input file, the line and what is wrong on standard error otherwise.
"""
import math
import re
import sys

from wholefile import write_lines

# Permanent deformation of the Earth in the fully normalised C20 (zero tide less tide
# free), with the conventional Love number 0.3 of EGM96 and EGM2008.
PERMANENT_C20 = -3.11080e-8 * 0.3 / math.sqrt(5.0)

# What each tide system of an ICGEM header adds to C20 to give the zero-tide value.
TO_ZERO_TIDE = {"tide_free": PERMANENT_C20, "zero_tide": 0.0}

# Header keywords read, and those a file must have.
KEYWORDS = ("product_type", "modelname", "earth_gravity_constant", "radius", "max_degree",
            "errors", "norm", "tide_system", "format")
REQUIRED = ("earth_gravity_constant", "radius", "max_degree")
MAX_DEGREE = 999

# A complete real number: sign, digits with an optional point, optional E/D exponent.
NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([EeDd][+-]?\d+)?$")
EPOCH = re.compile(r"^\d{8}(\.\d{1,4})?$")

# Words of a record of each kind without and with the sigma columns, by format
# version: key n m C S [sigC sigS] then the epochs (and the period of asin/acos).
EPOCH_WORDS = {"1.0": {"gfc": 0, "gfct": 1, "dot": 0, "trnd": 0, "asin": 1, "acos": 1},
               "2.0": {"gfc": 0, "gfct": 2, "dot": 2, "trnd": 2, "asin": 3, "acos": 3}}


class InputError(ValueError):
    pass


def tide_key(text):
    return text.strip().lower().replace("-", "_")


def number(text, where, what):
    if not NUMBER.match(text):
        raise InputError("%s: %s %r is not a complete number" % (where, what, text))
    value = float(text.replace("D", "E").replace("d", "e"))
    if not math.isfinite(value):
        raise InputError("%s: %s %r is not finite" % (where, what, text))
    return value


def read_field(src, epoch_given=None):
    """Reads the whole ICGEM file SRC; returns the header, the coefficients
    {(n, m): [C, S]} at the conversion epoch, the number of time-variable records left
    out, the epoch used (None for a static field)."""
    try:
        with open(src, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise InputError("%s: %s" % (src, e.strerror or e))
    text = raw.decode("latin-1")
    lines = text.split("\n")
    ends_with_newline = text.endswith("\n")
    if ends_with_newline:
        lines.pop()
    header = {}
    header_line = {}
    keywords_from = 0
    end_of_head = None
    for i, line in enumerate(lines):
        words = line.split()
        if words and words[0] == "end_of_head":
            end_of_head = i
            break
        if words and words[0].lower() == "product_type":
            keywords_from = i
    if end_of_head is None:
        raise InputError("%s: no end_of_head line: not an ICGEM file" % src)
    for i in range(keywords_from, end_of_head):
        words = lines[i].split()
        if not words or words[0].lower() not in KEYWORDS:
            continue
        key = words[0].lower()
        where = "%s, line %d" % (src, i + 1)
        if len(words) < 2:
            raise InputError("%s: header keyword %s has no value" % (where, key))
        value = lines[i].split(None, 1)[1].strip() if key == "modelname" else words[1]
        if key in header:
            raise InputError("%s: header keyword %s given twice (first on line %d)"
                             % (where, key, header_line[key]))
        header[key] = value
        header_line[key] = i + 1
    for key in REQUIRED:
        if key not in header:
            raise InputError("%s: the header (lines 1 to %d) has no %s" % (src, end_of_head + 1, key))

    def hwhere(key):
        return "%s, line %d" % (src, header_line[key])

    if header.get("product_type", "gravity_field").lower() != "gravity_field":
        raise InputError("%s: product_type %s is not a gravity field"
                         % (hwhere("product_type"), header["product_type"]))
    norm = header.get("norm", "fully_normalized").lower()
    if norm != "fully_normalized":
        raise InputError("%s: coefficients are not fully normalised (norm %s)" % (hwhere("norm"), norm))
    gm = number(header["earth_gravity_constant"], hwhere("earth_gravity_constant"), "earth_gravity_constant")
    ae = number(header["radius"], hwhere("radius"), "radius")
    if gm <= 0 or ae <= 0:
        raise InputError("%s: earth_gravity_constant and radius must be positive" % src)
    try:
        maxdeg = int(header["max_degree"])
    except ValueError:
        raise InputError("%s: max_degree %r is not a whole number" % (hwhere("max_degree"), header["max_degree"]))
    if not 2 <= maxdeg <= 100000:
        raise InputError("%s: max_degree %d out of range (2 to 100000)" % (hwhere("max_degree"), maxdeg))
    fmt = header.get("format", "icgem1.0").lower()
    version = "2.0" if fmt.startswith("icgem2") else "1.0"
    errors = header.get("errors")
    if errors is not None and errors.lower() not in ("no", "formal", "calibrated", "calibrated_and_formal"):
        raise InputError("%s: errors %s is none of no, formal, calibrated, calibrated_and_formal"
                         % (hwhere("errors"), errors))
    sigma_words = (0,) if errors is not None and errors.lower() == "no" else (2,) if errors else (0, 2)

    static = {}  # (n, m) -> (C, S, line)
    pieces = []  # (n, m, C, S, t0, t1, line)
    others = 0
    last_record = None
    for i in range(end_of_head + 1, len(lines)):
        words = lines[i].split()
        if not words:
            continue
        where = "%s, line %d" % (src, i + 1)
        key = words[0].lower()
        if key not in EPOCH_WORDS[version]:
            raise InputError("%s: unknown record keyword %r" % (where, words[0]))
        last_record = i
        nepoch = EPOCH_WORDS[version][key]
        counts = [5 + s + nepoch for s in sigma_words]
        if key in ("gfct",) and version == "2.0":
            counts += [c - 1 for c in counts]  # t1 may be left out: the piece holds on
        if key == "gfc" and len(words) > max(counts):
            # Further columns after the sigmas (a flag in some fields) are numbers
            # that are not read.
            for k in range(max(counts), len(words)):
                number(words[k], where, "column %d" % (k + 1))
            words = words[:max(counts)]
        if len(words) not in counts:
            raise InputError("%s: %s record has %d words, the format with these header keys gives %s"
                             % (where, key, len(words), " or ".join(str(c) for c in sorted(set(counts)))))
        try:
            n, m = int(words[1]), int(words[2])
        except ValueError:
            raise InputError("%s: degree and order %r %r are not whole numbers" % (where, words[1], words[2]))
        if n < 0 or m < 0 or m > n:
            raise InputError("%s: invalid degree/order %d %d" % (where, n, m))
        if n > maxdeg:
            raise InputError("%s: degree %d above the header's max_degree %d" % (where, n, maxdeg))
        c = number(words[3], where, "C")
        s = number(words[4], where, "S")
        for w in words[5:5 + (len(words) - 5 - nepoch)]:
            number(w, where, "sigma")
        tail = words[len(words) - nepoch:] if nepoch else []
        if key in ("asin", "acos") and tail:
            number(tail[-1], where, "period")
            tail = tail[:-1]
        for t in tail:
            if not EPOCH.match(t):
                raise InputError("%s: epoch %r is not yyyymmdd.hhmm" % (where, t))
        if key == "gfc":
            if (n, m) in static:
                raise InputError("%s: coefficient %d %d given again (first on line %d)"
                                 % (where, n, m, static[(n, m)][2]))
            static[(n, m)] = (c, s, i + 1)
        elif key == "gfct":
            t0 = float(tail[0])
            t1 = float(tail[1]) if len(tail) > 1 else math.inf
            if version == "1.0":  # the value at t0; its rate ("dot") is left out
                t0, t1 = -math.inf, math.inf
            if t1 <= t0:
                raise InputError("%s: piece ends (%s) before it starts (%s)" % (where, tail[1], tail[0]))
            pieces.append((n, m, c, s, t0, t1, i + 1))
        else:
            others += 1
    epoch = None
    dropped = others
    coef = {k: [v[0], v[1]] for k, v in static.items()}
    if pieces:
        if version == "1.0":
            if epoch_given is not None:
                raise InputError("%s: --epoch: an ICGEM 1.0 file gives its time-variable coefficients "
                                 "at their reference epochs t0 only" % src)
            epoch = -math.inf
        elif epoch_given is not None:
            epoch = float(epoch_given)
        else:
            epoch = max(p[4] for p in pieces)
        for n, m, c, s, t0, t1, line in pieces:
            if t0 <= epoch < t1:
                acc = coef.setdefault((n, m), [0.0, 0.0])
                acc[0] += c
                acc[1] += s
            else:
                dropped += 1
    missing = [(n, m) for n in range(2, maxdeg + 1) for m in range(n + 1) if (n, m) not in coef]
    if missing:
        n, m = missing[0]
        last = max(coef) if coef else None
        at = "" if epoch in (None, -math.inf) else " at epoch %.4f" % epoch
        ends = "; records end at degree %d" % last[0] if last else ""
        raise InputError("%s: no coefficient %d %d%s of the field of max_degree %d (%d of degrees 2 to %d "
                         "missing%s)" % (src, n, m, at, maxdeg, len(missing), maxdeg, ends))
    if last_record is not None and last_record == len(lines) - 1 and not ends_with_newline:
        raise InputError("%s, line %d: the file ends inside this record (no line end): cut?"
                         % (src, last_record + 1))
    return header, gm, ae, maxdeg, coef, dropped, epoch


def convert(src, dst, maxdeg=MAX_DEGREE, tide_given=None, epoch_given=None):
    header, gm, ae, field_degree, coef, dropped, epoch = read_field(src, epoch_given)
    model = header.get("modelname", "unknown")
    name = src.replace("\\", "/").split("/")[-1]
    tide = tide_key(header["tide_system"]) if "tide_system" in header else None
    if tide is None:
        if tide_given is None:
            raise InputError("%s: the header names no tide_system; state it with "
                             "--tide tide_free or --tide zero_tide" % src)
        tide = tide_key(tide_given)
    elif tide_given is not None and tide_key(tide_given) != tide:
        raise InputError("%s: the header's tide_system %s differs from --tide %s"
                         % (src, tide, tide_given))
    if tide not in TO_ZERO_TIDE:
        raise InputError("%s: tide_system %s cannot be converted; only tide_free and "
                         "zero_tide fields are accepted" % (src, tide))
    written = {k: v for k, v in coef.items() if 1 <= k[0] <= maxdeg}
    # Degree 1 is 0 in a field centred on the Earth's centre of mass: a file that leaves
    # its records out gets them as zeros, so that every coefficient of degree 1 to MAXDEG
    # is written (MAXDEG 1 a field of degree 1).
    for m in (0, 1):
        written.setdefault((1, m), (0.0, 0.0))
    if (2, 0) in written:
        c20, s20 = written[(2, 0)]
        written[(2, 0)] = (c20 + TO_ZERO_TIDE[tide], s20)
    title = ("  TEG %s zero tide (ICGEM file %s, %s)" % (model[:24], name, tide))[:80]

    def d21(x):
        if abs(x) < 1e-99:
            x = 0.0
        return "%21.14E" % x

    lines = [title]
    if TO_ZERO_TIDE[tide] and (2, 0) in written:
        lines.append("converted by icgem2potcoe.py, C20 tide free to zero tide, degree 0 left out")
    else:
        lines.append("converted by icgem2potcoe.py, coefficients unchanged, degree 0 left out")
    lines.append(" " * 20 + "%20.10E%20.10E" % (gm, ae))
    lines.append("    N  M        C                    S")
    for (n, m) in sorted(written):
        c, s = written[(n, m)]
        lines.append("COEF  %3d%3d%s%s" % (n, m, d21(c), d21(s)))
    write_lines(dst, lines)
    return len(written), min(maxdeg, field_degree), dropped, epoch


def main(argv):
    args = list(argv[1:])
    if args and args[0] in ("-h", "--help"):
        sys.stdout.write(__doc__)
        return 0
    usage = ("icgem2potcoe: usage: icgem2potcoe.py [--tide SYSTEM] [--epoch YYYYMMDD] FIELD.gfc OUTPUT [MAXDEG] "
             "(--help: the formats and checks)\n")
    tide_given = None
    epoch_given = None
    while args and args[0].startswith("--"):
        if args[0] not in ("--tide", "--epoch"):
            sys.stderr.write("icgem2potcoe: unknown option %s; %s" % (args[0], usage[len("icgem2potcoe: "):]))
            return 1
        if len(args) < 2:
            sys.stderr.write("icgem2potcoe: %s needs a value\n" % args[0])
            return 1
        if args[0] == "--tide":
            if tide_key(args[1]) not in TO_ZERO_TIDE:
                sys.stderr.write("icgem2potcoe: --tide %s: the tide system of the file, tide_free or zero_tide\n"
                                 % args[1])
                return 1
            tide_given = args[1]
        else:
            if not EPOCH.match(args[1]):
                sys.stderr.write("icgem2potcoe: --epoch %s is not yyyymmdd[.hhmm]\n" % args[1])
                return 1
            epoch_given = args[1]
        del args[0:2]
    if len(args) not in (2, 3):
        sys.stderr.write(usage)
        return 1
    if len(args) == 3:
        try:
            maxdeg = int(args[2])
        except ValueError:
            maxdeg = 0
        if not 1 <= maxdeg <= MAX_DEGREE:
            sys.stderr.write("icgem2potcoe: MAXDEG %s out of range (1 to %d)\n" % (args[2], MAX_DEGREE))
            return 1
    else:
        maxdeg = MAX_DEGREE
    try:
        count, degree, dropped, epoch = convert(args[0], args[1], maxdeg, tide_given, epoch_given)
    except (OSError, ValueError) as e:
        sys.stderr.write("icgem2potcoe: %s\n" % e)
        return 1
    if epoch is None:
        at = ""
    elif epoch == -math.inf:
        at = " (time-variable coefficients at their reference epochs t0)"
    else:
        at = " (field at epoch %.4f)" % epoch
    if dropped:
        sys.stderr.write("icgem2potcoe: warning: %d time-variable records dropped (trend and periodic "
                         "records%s)\n" % (dropped, "" if epoch in (None, -math.inf)
                                            else ", and pieces not holding epoch %.4f" % epoch))
    print("icgem2potcoe: %d coefficients of degrees 1 to %d written to %s%s" % (count, degree, args[1], at))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
