#!/usr/bin/env python3
"""ReadLong and WriteLong from a host program beside their peers.

bench_typed_calls.py WORKDIR BUILD_DIR [ROUNDS]: every round runs each
contender once, in turn (the first one rotating from round to round), on
the same files; the table gives the median and the min-max of the rounds.

- ReadLong: readlong.rbs under rbhost against Python 3's f.read(4) and
  struct.unpack on a buffered file, in its best form (a compiled Struct's
  bound unpack and a bound read; the goal row) and with the format given
  each call. Goal: at least 3x.
- WriteLong: writelong.rbs (write-through: every call's bytes are in the
  file at once) against a bare C loop of 4-byte write calls. Goal: at
  least 0.9x.
- For reference: the stream's own path without a host (bench_typed_calls
  core-*) and the host program's loop without the call, which tell what
  the stream costs per call and what the interpreter does.
"""
import os
import statistics
import struct
import subprocess
import sys
import time

work, build = sys.argv[1], sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
here = os.path.dirname(os.path.abspath(__file__))
rbhost = os.path.join(build, "bin", "rbhost")
floors = os.path.join(build, "testbin", "bench_typed_calls")
plugins = os.path.join(build, "plugins")
longs = os.path.join(work, "longs.bin")
READS = 4 << 20  # calls, over the first 16 MiB of longs.bin
WRITES = 1 << 20


def first_number(args):
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    return float(out.split()[0])


def host(program, path, n):
    return first_number([rbhost, "run", "--plugins", plugins, os.path.join(here, program), path, str(n)])


def python_read():
    with open(longs, "rb") as f:
        read, unpack = f.read, struct.Struct(">i").unpack
        start = time.perf_counter()
        for _ in range(READS):
            unpack(read(4))
        return READS / (time.perf_counter() - start)


def python_read_format():
    with open(longs, "rb") as f:
        read, unpack = f.read, struct.unpack
        start = time.perf_counter()
        for _ in range(READS):
            unpack(">i", read(4))
        return READS / (time.perf_counter() - start)


contenders = {
    "ReadLong, host program": lambda: host("readlong.rbs", longs, READS),
    "Python f.read(4) + unpack": python_read,
    "Python f.read(4) + struct.unpack(fmt, b)": python_read_format,
    "WriteLong, host program": lambda: host("writelong.rbs", os.path.join(work, "ours_w.bin"), WRITES),
    "C loop of write(fd, 4 bytes)": lambda: first_number([floors, "c-write4", os.path.join(work, "c_w.bin"), str(WRITES)]),
    "ReadLong, stream without host": lambda: first_number([floors, "core-readlong", longs, str(READS)]),
    "WriteLong, stream without host": lambda: first_number(
        [floors, "core-writelong", os.path.join(work, "core_w.bin"), str(WRITES)]),
    "host program loop without the call": lambda: host("loop.rbs", longs, READS),
}
names = list(contenders)
results = {name: [] for name in names}
for r in range(rounds):
    for k in range(len(names)):
        name = names[(k + r) % len(names)]
        results[name].append(contenders[name]())


def median(name):
    return statistics.median(results[name])


def ns(name):
    return 1e9 / median(name)


print(f"{rounds} rounds, interleaved; calls per second, median (min - max); ns per call of the median")
print("| contender | calls/s median | min - max | ns/call |")
print("|---|---:|---:|---:|")
for name in names:
    v = results[name]
    print(f"| {name} | {median(name):,.0f} | {min(v):,.0f} - {max(v):,.0f} | {ns(name):.1f} |")
print()
print("| goal | ratio (medians) | met |")
print("|---|---:|---|")
goals = [("ReadLong from a host program >= 3x Python read(4)+unpack", "ReadLong, host program",
          "Python f.read(4) + unpack", 3.0),
         ("WriteLong from a host program >= 0.9x a C loop of write(4)", "WriteLong, host program",
          "C loop of write(fd, 4 bytes)", 0.9)]
for text, ours, peer, goal in goals:
    ratio = median(ours) / median(peer)
    print(f"| {text} | {ratio:.2f} | {'met' if ratio >= goal else 'MISSED'} |")
print(f"| (reference) ReadLong from a host program vs struct.unpack with the format each call | {median('ReadLong, host program') / median('Python f.read(4) + struct.unpack(fmt, b)'):.2f} | |")
print(f"| (reference) ReadLong without host vs Python | {median('ReadLong, stream without host') / median('Python f.read(4) + unpack'):.2f} | |")
print(f"| (reference) WriteLong without host vs C write(4) | {median('WriteLong, stream without host') / median('C loop of write(fd, 4 bytes)'):.2f} | |")
print()
print(f"per call: ReadLong from a host program {ns('ReadLong, host program'):.1f} ns = loop "
      f"{ns('host program loop without the call'):.1f} + host call "
      f"{ns('ReadLong, host program') - ns('host program loop without the call') - ns('ReadLong, stream without host'):.1f}"
      f" + stream {ns('ReadLong, stream without host'):.1f}; WriteLong from a host program "
      f"{ns('WriteLong, host program'):.1f} ns, the stream's own part "
      f"{ns('WriteLong, stream without host') - ns('C loop of write(fd, 4 bytes)'):.1f} ns over write(2)")
