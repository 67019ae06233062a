#!/usr/bin/env python3
"""The peers of bench_largestream on the same files, and the table.

bench_peers.py WORKDIR OURS.tsv: dd with the same block sizes on WORKDIR/big.bin
(written afresh, as the stream creates it),
a Python loop of f.read(4) + struct.unpack (and f.write(struct.pack)) on a
buffered file over WORKDIR/longs.bin, then one table of both sides.
"""
import os
import re
import struct
import subprocess
import sys
import time

work, ours_path = sys.argv[1], sys.argv[2]
big = os.path.join(work, "big.bin")
longs = os.path.join(work, "longs.bin")
GiB = 1 << 30
LONG_BYTES = 64 << 20


def dd(args):
    out = subprocess.run(["dd"] + args, capture_output=True, text=True).stderr
    m = re.search(r"(\d+) bytes.*copied, ([0-9.e+-]+) s", out)
    return int(m.group(1)) / float(m.group(2)) / 1e6


def python_read_longs():
    calls = LONG_BYTES // 4
    with open(longs, "rb") as f:
        read, unpack = f.read, struct.unpack
        start = time.perf_counter()
        for _ in range(calls):
            unpack(">i", read(4))
        took = time.perf_counter() - start
    return LONG_BYTES / took / 1e6, calls / took


def python_write_longs():
    calls = LONG_BYTES // 4
    path = os.path.join(work, "py_longs.bin")
    with open(path, "wb") as f:
        write, pack = f.write, struct.pack
        start = time.perf_counter()
        for _ in range(calls):
            write(pack(">i", 0x01020304))
        f.flush()
        took = time.perf_counter() - start
    return LONG_BYTES / took / 1e6, calls / took


ours = {}
for line in open(ours_path):
    if line.startswith("#"):
        continue
    name, mbs, calls = line.rstrip("\n").split("\t")
    ours[name] = (float(mbs), float(calls))

count64, count1m = GiB // (64 << 10), GiB // (1 << 20)
peers = {
    "Write 64KiB": ("dd bs=64K", dd([f"if=/dev/zero", f"of={big}", "bs=64K", f"count={count64}"])),
    "Write 1MiB": ("dd bs=1M", dd([f"if=/dev/zero", f"of={big}", "bs=1M", f"count={count1m}"])),
    "Read 64KiB": ("dd bs=64K", dd([f"if={big}", "of=/dev/null", "bs=64K"])),
    "Read 1MiB": ("dd bs=1M", dd([f"if={big}", "of=/dev/null", "bs=1M"])),
}
py_read = python_read_longs()
py_write = python_write_longs()

print(f"| case | ours MB/s | ours calls/s | peer | peer MB/s | ours / peer | goal |")
print(f"|---|---:|---:|---|---:|---:|---|")
for name in ["Write 64KiB", "Write 1MiB", "Read 64KiB", "Read 1MiB"]:
    mbs, calls = ours[name]
    peer, peer_mbs = peers[name]
    ratio = mbs / peer_mbs
    print(f"| {name} | {mbs:.0f} | {calls:.0f} | {peer} | {peer_mbs:.0f} | {ratio:.2f} | >= 0.90 {'met' if ratio >= 0.9 else 'missed'} |")
for name, (peer, (peer_mbs, peer_calls)) in [("ReadLong", ("python read(4)+unpack", py_read)),
                                              ("WriteLong", ("python read(4)+unpack", py_read)),
                                              ("WriteLong ", ("python write(pack)", py_write))]:
    mbs, calls = ours[name.strip()]
    ratio = calls / peer_calls
    goal = ">= 3 " + ("met" if ratio >= 3 else "missed") if name.strip() == name else "(for reference)"
    print(f"| {name.strip()} | {mbs:.1f} | {calls:.0f} | {peer} | {peer_mbs:.1f} | {ratio:.2f} | {goal} |")
