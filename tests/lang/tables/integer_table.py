"""Conversions and wrapping of every integer type, checked against Python's own
integers: writes a host program, works out what it must print with modular
arithmetic (the rules in the comments), runs it and compares.

usage: integer_table.py RBHOST"""
import os
import subprocess
import sys
import tempfile

# name: (bits, signed)
TYPES = {
    "UInt8": (8, False), "Byte": (8, False), "UInt16": (16, False), "UInt32": (32, False),
    "UInt64": (64, False), "Int8": (8, True), "Int16": (16, True), "Int32": (32, True),
    "Integer": (32, True), "Int64": (64, True),
}


def wrap(v, bits, signed):
    """The low `bits` bits of v, read as that type reads them."""
    v &= (1 << bits) - 1
    if signed and v >= 1 << (bits - 1):
        v -= 1 << bits
    return v


def promote(t):
    """Narrower than 32 bits works as Integer (32-bit signed)."""
    bits, signed = t
    return (32, True) if bits < 32 else t


def combine(a, b):
    """The wider type wins; of equal widths the unsigned one."""
    a, b = promote(a), promote(b)
    if a[0] != b[0]:
        return a if a[0] > b[0] else b
    return a if not a[1] else b


def literal(v):
    """A program text for the integer v (any value of Int64, or 2^64-1 and such as patterns)."""
    if v >= 1 << 63:
        return "&h%X" % v
    if v < 0:
        return "(-%d)" % -v if v != -(1 << 63) else "&h8000000000000000"
    return str(v)


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


SOURCES = [0, 1, 127, 128, 200, 255, 256, 300, 32767, 32768, 65535, 65536, 70000,
           2147483647, 2147483648, 4294967295, 4294967296, 9223372036854775807,
           -1, -128, -129, -32769, -2147483648, -(1 << 63), (1 << 64) - 1]
PAIRS = [(250, 10), (200, 100), (7, 3), (-7, 3), (65535, 2), (4294967295, 3),
         (1 << 31, 1 << 31), ((1 << 64) - 1, 5), (-1, 1), (3, -7), (7, -1), (-(1 << 63), -1)]
OPS = ["+", "-", "*", "\\", "Mod", "And", "Or", "Xor"]
COMPARES = ["<", ">", "="]
MIXED = [("UInt8", "Int16"), ("UInt8", "UInt8"), ("UInt16", "Integer"), ("UInt32", "Integer"),
         ("UInt32", "Int64"), ("UInt64", "Int64"), ("Int8", "UInt32"), ("UInt64", "UInt32"),
         ("Int16", "Int8")]


def main():
    rbhost = sys.argv[1]
    prog, want = [], []
    n = 0
    # Assignment of an integer of any size: the low bits, as the type reads them.
    for name, t in TYPES.items():
        for v in SOURCES:
            n += 1
            prog.append("Dim v%d As %s = %s" % (n, name, literal(v)))
            prog.append('Print "%s %s " + Str(v%d)' % (name, literal(v), n))
            want.append("%s %s %d" % (name, literal(v), wrap(v, *t)))
    # A Double is truncated towards zero, then wrapped.
    for name, t in TYPES.items():
        for d, text in [(300.75, "300.75"), (-1.5, "-1.5"), (65536.9, "65536.9")]:
            n += 1
            prog.append("Dim v%d As %s = %s" % (n, name, text))
            prog.append('Print "%s %s " + Str(v%d)' % (name, text, n))
            want.append("%s %s %d" % (name, text, wrap(int(d), *t)))
    # Operators on two values of a type (and of two types).
    for a_name, b_name in [(k, k) for k in TYPES] + MIXED:
        ta, tb = TYPES[a_name], TYPES[b_name]
        r = combine(ta, tb)
        for x, y in PAIRS:
            n += 1
            xa, yb = wrap(x, *ta), wrap(y, *tb)
            prog.append("Dim a%d As %s = %s" % (n, a_name, literal(x)))
            prog.append("Dim b%d As %s = %s" % (n, b_name, literal(y)))
            for op in OPS:
                xr, yr = wrap(xa, *r), wrap(yb, *r)  # both operands as the result type
                if op in ("\\", "Mod") and yr == 0:
                    continue
                if op == "\\":
                    value = trunc_div(xr, yr)
                elif op == "Mod":
                    value = xr - trunc_div(xr, yr) * yr  # the remainder has the dividend's sign
                else:
                    value = {"+": xa + yb, "-": xa - yb, "*": xa * yb,
                             "And": xa & yb, "Or": xa | yb, "Xor": xa ^ yb}[op]
                prog.append('Print "%s %s %s %s %s " + Str(a%d %s b%d)' % (a_name, xa, op, b_name, yb, n, op, n))
                want.append("%s %s %s %s %s %d" % (a_name, xa, op, b_name, yb, wrap(value, *r)))
            for op in COMPARES:
                # By value, but a UInt64 meets a signed type as an Int64.
                cx, cy = xa, yb
                if (ta == (64, False)) != (tb == (64, False)) and (ta[1] or tb[1]):
                    if ta == (64, False):
                        cx = wrap(xa, 64, True)
                    else:
                        cy = wrap(yb, 64, True)
                res = {"<": cx < cy, ">": cx > cy, "=": cx == cy}[op]
                prog.append('Print "%s %s %s %s %s " + Str(a%d %s b%d)' % (a_name, xa, op, b_name, yb, n, op, n))
                want.append("%s %s %s %s %s %s" % (a_name, xa, op, b_name, yb, res))
            # Negation and Not: of the promoted type.
            ra = promote(ta)
            prog.append('Print "-%s %s " + Str(-a%d) + " " + Str(Not a%d)' % (a_name, xa, n, n))
            want.append("-%s %s %d %d" % (a_name, xa, wrap(-xa, *ra), wrap(~xa, *ra)))
    # Conversions between the types: the source's value, wrapped to the target.
    for s_name, ts in TYPES.items():
        for t_name, tt in TYPES.items():
            for v in [-1, 200, 40000, 3000000000, (1 << 64) - 1]:
                n += 1
                prog.append("Dim s%d As %s = %s" % (n, s_name, literal(v)))
                prog.append("Dim t%d As %s = s%d" % (n, t_name, n))
                prog.append('Print "%s>%s %s " + Str(t%d)' % (s_name, t_name, literal(v), n))
                want.append("%s>%s %s %d" % (s_name, t_name, literal(v), wrap(wrap(v, *ts), *tt)))
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "integer_table.rbs")
        with open(path, "w") as f:
            f.write("\n".join(prog) + "\n")
        run = subprocess.run([rbhost, "run", path], capture_output=True, text=True)
        got = run.stdout.splitlines()
        if run.returncode != 0:
            print(run.stderr)
            sys.exit("rbhost exited with %d" % run.returncode)
        bad = [(w, g) for w, g in zip(want, got) if w != g]
        for w, g in bad[:40]:
            print("want %-50s got %s" % (w, g))
        if bad or len(got) != len(want):
            sys.exit("%d of %d lines differ (%d lines printed)" % (len(bad), len(want), len(got)))
        print("%d lines match" % len(want))


main()
