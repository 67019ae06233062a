"""Python's nearest counterparts of the general utilities on the inputs
bench_main wrote, and the table of both: MB/s of input and the ratio; the
copies are also set against memcpy of the same size."""
import struct
import os
import subprocess
import sys
import time


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import rounds as R  # noqa: E402


def hash32(data):
    h = (len(data) + 1) & 0xFFFFFFFF
    for c in data:
        if 65 <= c <= 90:
            c += 32
        h = c ^ (((h << 3) | (h >> 29)) & 0xFFFFFFFF)
    return h


def xor_groups(data, v):
    whole = len(data) // 4 * 4
    key = bytes([v & 0xFF]) * whole
    head = (int.from_bytes(data[:whole], "little") ^ int.from_bytes(key, "little")).to_bytes(whole, "little")
    return head + data[whole:]


RUN = struct.Struct("<IHHHxBHHHH")


def run_table(text, styles):
    (count,) = struct.unpack_from("<h", styles)
    count = min(count, (len(styles) - 2) // 20)
    starts = [RUN.unpack_from(styles, 2 + 20 * k)[0] for k in range(count)]
    runs = []
    for k, (start, height, _ascent, font, face, size, r, g, b) in enumerate(
            RUN.iter_unpack(styles[2:2 + 20 * count])):
        end = starts[k + 1] if k + 1 < count else len(text)
        runs.append({"offset": start, "height": height, "font": font, "face": face, "size": size,
                     "rgb": (r, g, b), "text": text[start:end] if start <= end <= len(text) else None})
    return runs


def per_character(text, styles):
    runs = []
    pos, n = 0, len(styles)
    red = green = blue = 0
    while pos < n:
        flags = styles[pos]
        at = pos + 1
        name = None
        if flags & 8:
            if at >= n or styles[at] > n - at - 1:
                break
            name = styles[at + 1:at + 1 + styles[at]]
            at += 1 + styles[at]
        if flags & 16:
            if n - at < 3:
                break
            red, blue, green = styles[at], styles[at + 1], styles[at + 2]
            at += 3
        if at >= n:
            break
        k = len(runs)
        runs.append({"flags": flags & 7, "name": name, "rgb": (red * 257, green * 257, blue * 257),
                     "size": styles[at], "text": text[k:k + 1] or None})
        pos = at + 1
    return runs


def main(folder, ours_bench):
    # Our bench writes the inputs; this first run is not counted.
    subprocess.run([ours_bench, folder], capture_output=True, check=True)

    def read(name):
        with open(f"{folder}/{name}", "rb") as f:
            return f.read()

    random = read("random")
    text = read("text")
    runs = read("run_table")
    chars = read("per_character")
    block = bytearray(random)

    python = {
        "hash32": ("a loop of the same hash", lambda: hash32(random)),
        "xor_groups": ("int.from_bytes XOR", lambda: xor_groups(random, 0x5A)),
        "string_to_block": ("bytearray(bytes)", lambda: bytearray(random)),
        "block_to_string": ("bytes(memoryview)", lambda: bytes(memoryview(block))),
        "clone_block": ("bytearray(memoryview)", lambda: bytearray(memoryview(block))),
        "run_table_decode": ("struct.iter_unpack into dicts", lambda: run_table(text, runs)),
        "per_character_decode": ("a loop over the records", lambda: per_character(text, chars)),
    }

    def ours_round():
        out = subprocess.run([ours_bench, folder], capture_output=True, text=True, check=True).stdout
        return {name: (int(size), float(seconds)) for name, size, seconds in
                (line.split("\t") for line in out.splitlines())}

    count = R.rounds(5)
    contenders = {"ours": ours_round}
    for name, (_label, fn) in python.items():
        contenders[name] = (lambda fn=fn: R.seconds_per_call(fn))
    runs = R.interleaved(count, contenders)
    sizes = {name: size for name, (size, _s) in runs["ours"][0].items()}

    def rates(values, size):
        return [size / v / 1e6 for v in values]

    memcpy_rates = rates([r["memcpy"][1] for r in runs["ours"]], sizes["memcpy"])
    memcpy_rate = R.spread(memcpy_rates)[0]
    print(f"MB/s of input, median [min-max] of {count} interleaved rounds (each round: the mean of the calls")
    print("that fill 0.1 s); ours through the host's C++ interface, one call per 1 MiB input")
    print(f"{'function':<22} {'input':>8} {'ours MB/s':>22} {'Python MB/s':>22}  {'ours / Python':<22} {'of memcpy':>10}  Python counterpart")
    for name, size in sizes.items():
        if name == "memcpy":
            continue
        label, _fn = python[name]
        ours_rates = rates([r[name][1] for r in runs["ours"]], size)
        theirs_rates = rates(runs[name], size)
        ours_rate = R.spread(ours_rates)[0]
        ratio = ours_rate / R.spread(theirs_rates)[0]
        of_memcpy = f"{ours_rate / memcpy_rate:>9.2f}x" if "block" in name else f"{'':>10}"
        print(f"{name:<22} {size:>8} {R.cell(ours_rates):>22} {R.cell(theirs_rates, 1):>22}  {R.no_goal(ratio):<22} {of_memcpy}  {label}")
    print(f"{'memcpy':<22} {sizes['memcpy']:>8} {R.cell(memcpy_rates):>22}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
