"""Python's counterparts of the string functions on the inputs bench_strings
wrote, and the table of both: MB/s of input and the ratio."""
import binascii
import html
import quopri
import sys
import time
import urllib.parse


def best_seconds(fn, budget=1.0, least=10, most=1000):
    best = float("inf")
    start = time.perf_counter()
    runs = 0
    while runs < most and (runs < least or time.perf_counter() - start < budget):
        t0 = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t0)
        runs += 1
    return best


def xor(a, b):
    n = len(a)
    return (int.from_bytes(a, "little") ^ int.from_bytes(b, "little")).to_bytes(n, "little")


def main(folder, ours_file):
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

    rows = []
    with open(ours_file) as f:
        for line in f:
            name, size, seconds = line.split("\t")
            rows.append((name, int(size), float(seconds)))

    print(f"{'function':<16} {'input':>8} {'ours MB/s':>10} {'Python MB/s':>12} {'ratio':>7}  Python counterpart")
    for name, size, ours in rows:
        label, fn = python[name]
        theirs = best_seconds(fn)
        ours_rate = size / ours / 1e6
        theirs_rate = size / theirs / 1e6
        print(f"{name:<16} {size:>8} {ours_rate:>10.0f} {theirs_rate:>12.0f} {ours_rate / theirs_rate:>6.1f}x  {label}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
