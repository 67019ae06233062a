#!/usr/bin/env python3
"""bench_largestream beside its peers on the same files, and the table.

bench_peers.py WORKDIR BENCH [ROUNDS]: each round runs BENCH WORKDIR (ours),
then dd with the same block sizes on WORKDIR/big.bin (written afresh, as the
stream creates it) and a Python loop of f.read(4) + struct.unpack (and
f.write(struct.pack)) on a buffered file over WORKDIR/longs.bin; the table
shows the best round of each side, so that a busy moment of a shared
machine does not decide a ratio.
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


def best(a, b):
    return tuple(max(x, y) for x, y in zip(a, b)) if a else b


def run_ours(bench):
    found = {}
    out = subprocess.run([bench, work], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("#"):
            continue
        name, mbs, calls = line.split("\t")
        found[name] = (float(mbs), float(calls))
    return found


def run_peers():
    count64, count1m = GiB // (64 << 10), GiB // (1 << 20)
    return {
        "Write 64KiB": dd([f"if=/dev/zero", f"of={big}", "bs=64K", f"count={count64}"]),
        "Write 1MiB": dd([f"if=/dev/zero", f"of={big}", "bs=1M", f"count={count1m}"]),
        "Read 64KiB": dd([f"if={big}", "of=/dev/null", "bs=64K"]),
        "Read 1MiB": dd([f"if={big}", "of=/dev/null", "bs=1M"]),
        "read longs": python_read_longs(),
        "write longs": python_write_longs(),
    }


bench = sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
ours, measured = {}, {}
for _ in range(rounds):
    for name, v in run_ours(bench).items():
        ours[name] = best(ours.get(name), v)
    for name, v in run_peers().items():
        measured[name] = max(measured.get(name, 0), v) if not isinstance(v, tuple) else best(measured.get(name), v)
peer_names = {"Write 64KiB": "dd bs=64K", "Write 1MiB": "dd bs=1M", "Read 64KiB": "dd bs=64K", "Read 1MiB": "dd bs=1M"}
peers = {name: (peer_names[name], measured[name]) for name in peer_names}
py_read = measured["read longs"]
py_write = measured["write longs"]

print(f"best of {rounds} rounds each")
print(f"| case | ours MB/s | ours calls/s | peer | peer MB/s | ours / peer | goal |")
print(f"|---|---:|---:|---|---:|---:|---|")
for name in ["Write 64KiB", "Write 1MiB", "Read 64KiB", "Read 1MiB"]:
    mbs, calls = ours[name]
    peer, peer_mbs = peers[name]
    ratio = mbs / peer_mbs
    print(f"| {name} | {mbs:.0f} | {calls:.0f} | {peer} | {peer_mbs:.0f} | {ratio:.2f} | >= 0.90 {'met' if ratio >= 0.9 else 'missed'} |")
print("ReadLong and WriteLong: from host programs, in bench_typed_calls.py's table")
