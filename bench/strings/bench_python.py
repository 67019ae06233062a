"""Python's counterparts of the string functions on the inputs bench_strings
wrote, and the table of both: MB/s of input and the ratio."""
import binascii
import html
import quopri
import os
import subprocess
import sys
import time
import urllib.parse


sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import rounds as R  # noqa: E402


def xor(a, b):
    n = len(a)
    return (int.from_bytes(a, "little") ^ int.from_bytes(b, "little")).to_bytes(n, "little")


def main(folder, ours_bench):
    # Our bench writes the inputs; this first run is not counted.
    subprocess.run([ours_bench, folder], capture_output=True, check=True)

    def read(name):
        with open(f"{folder}/{name}", "rb") as f:
            return f.read()

    text_bytes = read("text")
    text = text_bytes.decode("utf-8")
    html_text = read("html").decode("ascii")
    url_text = read("url").decode("ascii")
    qp_bytes = read("qp")
    hex_bytes = read("hex")
    random = read("random")
    key16 = read("key16")
    repeated_key = lambda: (key16 * (len(random) // len(key16) + 1))[: len(random)]

    python = {
        "html_encode": ("html.escape", lambda: html.escape(text)),
        "html_decode": ("html.unescape", lambda: html.unescape(html_text)),
        "url_encode": ("urllib.parse.quote", lambda: urllib.parse.quote(text_bytes)),
        "url_decode": ("urllib.parse.unquote_to_bytes", lambda: urllib.parse.unquote_to_bytes(url_text)),
        "qp_encode": ("quopri.encodestring", lambda: quopri.encodestring(text_bytes)),
        "qp_decode": ("quopri.decodestring", lambda: quopri.decodestring(qp_bytes)),
        "hex_encode": ("binascii.hexlify", lambda: binascii.hexlify(random)),
        "hex_decode": ("binascii.unhexlify", lambda: binascii.unhexlify(hex_bytes)),
        "xor_full_key": ("int.from_bytes XOR", lambda: xor(random, text_bytes)),
        "xor_16_byte_key": ("int.from_bytes XOR, key repeated", lambda: xor(random, repeated_key())),
        "count": ("bytes.count", lambda: text_bytes.count(b"the")),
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

    print(f"MB/s of input, median [min-max] of {count} interleaved rounds (each round: the mean of the calls")
    print("that fill 0.1 s); ours through the host's C++ interface, one call per 1 MiB input")
    print(f"{'function':<16} {'input':>8} {'ours MB/s':>22} {'Python MB/s':>22}  {'ours / Python':<22}  Python counterpart")
    for name, size in sizes.items():
        label, _fn = python[name]
        ours_rates = rates([r[name][1] for r in runs["ours"]], size)
        theirs_rates = rates(runs[name], size)
        ratio = R.spread(ours_rates)[0] / R.spread(theirs_rates)[0]
        print(f"{name:<16} {size:>8} {R.cell(ours_rates):>22} {R.cell(theirs_rates):>22}  {R.no_goal(ratio):<22}  {label}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
