#!/usr/bin/env python3
"""Python's struct on the same bytes and values as the stream tests.

struct_oracle.py unpack FILE   -> for each format, the values at every offset
struct_oracle.py pack V1 V2 .. -> for each format, the hex of the packed values
Formats: B, >h, <h, >i, <i (bytes, shorts and longs in both byte orders).
"""
import struct
import sys

FORMATS = ["B", ">h", "<h", ">i", "<i"]
MASKS = {"B": 0xFF, ">h": 0xFFFF, "<h": 0xFFFF, ">i": 0xFFFFFFFF, "<i": 0xFFFFFFFF}


def signed(fmt, v):
    """The low bits of v as the format's type holds them (the writers keep the low bits)."""
    v &= MASKS[fmt]
    if fmt == "B":
        return v
    bits = 16 if fmt.endswith("h") else 32
    return v - (1 << bits) if v >> (bits - 1) else v


def main():
    if sys.argv[1] == "unpack":
        data = open(sys.argv[2], "rb").read()
        for fmt in FORMATS:
            size = struct.calcsize(fmt)
            values = [struct.unpack_from(fmt, data, i)[0] for i in range(0, len(data) - size + 1)]
            print(fmt, " ".join(str(v) for v in values))
    else:
        values = [int(v) for v in sys.argv[2:]]
        for fmt in FORMATS:
            print(fmt, b"".join(struct.pack(fmt, signed(fmt, v)) for v in values).hex())


main()
