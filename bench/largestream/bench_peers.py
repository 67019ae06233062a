#!/usr/bin/env python3
"""The large-stream bench beside its peers on the same files, and the table.

bench_peers.py WORKDIR BUILD [ROUNDS]: each round runs every contender once,
in turn: our host program (bench/largestream/streams.rbs under rbhost, as
users call the stream) for every case, the same calls through the host's C++
interface (bench_largestream, extra rows), dd with the same block sizes,
Python's f.read(4) + struct.unpack on a buffered file (its fastest reader),
Python's f.write(struct.pack) on an unbuffered file (buffering=0: like
WriteLong, every call's bytes are in the file when it returns) and a bare C
loop of 4-byte write calls. Figures are medians of the rounds with min-max;
read rows are divided by read rates and write rows by write rates.
"""
import os
import re
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import rounds as R  # noqa: E402

work, build = sys.argv[1], sys.argv[2]
count = R.rounds(int(sys.argv[3]) if len(sys.argv) > 3 else 5)
here = os.path.dirname(os.path.abspath(__file__))
big = os.path.join(work, "big.bin")
longs = os.path.join(work, "longs.bin")
GiB = 1 << 30
READ_LONG_BYTES = 64 << 20
WRITE_LONG_BYTES = 16 << 20  # a system call per WriteLong


def ours(case, path, total, piece=None):
    args = [os.path.join(build, "bin", "rbhost"), "run", os.path.join(here, "streams.rbs"), case, path, str(total)]
    if piece:
        args.append(str(piece))
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) == 3 and fields[0] == case:
            return float(fields[1]), float(fields[2])
    raise SystemExit(f"streams.rbs {case}: no result in {out!r}")


def cpp(case):
    env = dict(os.environ, RB_BUILD_DIR=build)
    out = subprocess.run([os.path.join(build, "testbin", "bench_largestream"), work, case],
                         capture_output=True, text=True, check=True, env=env).stdout
    for line in out.splitlines():
        name, mbs, calls = line.split("\t")
        if name == case:
            return float(mbs), float(calls)
    raise SystemExit(f"bench_largestream {case}: no result")


def dd(args):
    out = subprocess.run(["dd"] + args, capture_output=True, text=True).stderr
    m = re.search(r"(\d+) bytes.*copied, ([0-9.e+-]+) s", out)
    return int(m.group(1)) / float(m.group(2)) / 1e6


def python_read_longs():
    calls = READ_LONG_BYTES // 4
    with open(longs, "rb") as f:
        read, unpack = f.read, struct.unpack
        start = time.perf_counter()
        for _ in range(calls):
            unpack(">i", read(4))
        took = time.perf_counter() - start
    return calls / took


def python_write_longs():
    calls = WRITE_LONG_BYTES // 4
    with open(os.path.join(work, "py_longs.bin"), "wb", buffering=0) as f:
        write, pack = f.write, struct.pack
        start = time.perf_counter()
        for _ in range(calls):
            write(pack(">i", 0x01020304))
        took = time.perf_counter() - start
    return calls / took


def c_write_longs():
    out = subprocess.run([os.path.join(build, "testbin", "bench_write4"), os.path.join(work, "c_longs.bin"),
                          str(WRITE_LONG_BYTES)], capture_output=True, text=True, check=True).stdout
    return float(out)


count64, count1m = GiB // (64 << 10), GiB // (1 << 20)
contenders = {
    # Ours from the host program: MB/s for the bulk cases, calls/s for the typed ones.
    "Write 64KiB": lambda: ours("write", big, GiB, 64 << 10)[0],
    "dd write bs=64K": lambda: dd(["if=/dev/zero", f"of={big}", "bs=64K", f"count={count64}"]),
    "Write 1MiB": lambda: ours("write", big, GiB, 1 << 20)[0],
    "dd write bs=1M": lambda: dd(["if=/dev/zero", f"of={big}", "bs=1M", f"count={count1m}"]),
    "Read 64KiB": lambda: ours("read", big, GiB, 64 << 10)[0],
    "dd read bs=64K": lambda: dd([f"if={big}", "of=/dev/null", "bs=64K"]),
    "Read 1MiB": lambda: ours("read", big, GiB, 1 << 20)[0],
    "dd read bs=1M": lambda: dd([f"if={big}", "of=/dev/null", "bs=1M"]),
    "ReadLong": lambda: ours("readlong", longs, READ_LONG_BYTES)[1],
    "python read(4)+unpack": python_read_longs,
    "WriteLong": lambda: ours("writelong", os.path.join(work, "rb_longs.bin"), WRITE_LONG_BYTES)[1],
    "python unbuffered write(pack)": python_write_longs,
    "C loop of write(4)": c_write_longs,
    "ReadLong (C++ host API)": lambda: cpp("ReadLong")[1],
    "WriteLong (C++ host API)": lambda: cpp("WriteLong")[1],
}
runs = R.interleaved(count, contenders)
med = {name: R.spread(v)[0] for name, v in runs.items()}

print(f"median [min-max] of {count} interleaved rounds; page cache warm")
print("peers at their best: dd with the same block size; Python's buffered reader; for writes, whose")
print("bytes must be in the file at once, Python unbuffered (buffering=0) and a bare C loop of write(2)")
print("| case | ours | unit | peer | peer's | ours / peer | goal |")
print("|---|---:|---|---|---:|---:|---|")
rows = [
    ("Write 64KiB", "MB/s", "dd write bs=64K", 0.90),
    ("Write 1MiB", "MB/s", "dd write bs=1M", 0.90),
    ("Read 64KiB", "MB/s", "dd read bs=64K", 0.90),
    ("Read 1MiB", "MB/s", "dd read bs=1M", 0.90),
    ("ReadLong", "calls/s", "python read(4)+unpack", 3.0),
    ("WriteLong", "calls/s", "C loop of write(4)", 0.90),
    ("WriteLong", "calls/s", "python unbuffered write(pack)", None),
    ("ReadLong (C++ host API)", "calls/s", "python read(4)+unpack", None),
    ("WriteLong (C++ host API)", "calls/s", "C loop of write(4)", None),
]
for name, unit, peer, goal in rows:
    ratio = med[name] / med[peer]
    verdict = R.against(ratio, goal) if goal else f"{ratio:.2f}x (for reference)"
    print(f"| {name} | {R.cell(runs[name])} | {unit} | {peer} | {R.cell(runs[peer])} | {ratio:.2f} | {verdict} |")
