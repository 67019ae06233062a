#!/usr/bin/python3
"""The window mask's run building in numpy on the pixels bench_desktop wrote,
then the table of both sides (messages: median [min-max] of the rounds'
rates, the ratio of the medians against the goal).
   bench_mask_numpy.py FOLDER OURS.tsv"""
import os
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import rounds  # noqa: E402


def runs(pixels, key):
    # Runs of non-key pixels, row by row: starts and ends from the edges of a
    # padded boolean row, as (y, start, end) rectangles.
    solid = pixels != key
    padded = np.zeros((solid.shape[0], solid.shape[1] + 2), dtype=np.int8)
    padded[:, 1:-1] = solid
    edges = np.diff(padded, axis=1)
    ys, starts = np.nonzero(edges == 1)
    _, ends = np.nonzero(edges == -1)
    return ys, starts, ends


def main():
    folder, ours_path = sys.argv[1], sys.argv[2]
    pixels = np.fromfile(folder + "/mask.raw", dtype=np.uint32).reshape(1080, 1920)
    count = 20
    start = time.perf_counter()
    for _ in range(count):
        ys, starts, ends = runs(pixels, 0xFFFFFF)
    numpy_seconds = time.perf_counter() - start
    ours = {}  # name: [(count, seconds)] in round order
    for line in open(ours_path):
        name, n, seconds = line.split("\t")
        ours.setdefault(name, []).append((int(n), float(seconds)))

    def rates(name):
        return [n / s for n, s in ours[name]]

    print("| measure | ours | peer | ratio |")
    print("|---|---|---|---|")
    for name, peer in (("sent", "sent_bare"), ("posted", "posted_bare")):
        mine, bare = [r / 1e6 for r in rates(name)], [r / 1e6 for r in rates(peer)]
        ratio = statistics.median(mine) / statistics.median(bare)
        print(f"| million messages {name} per second ({len(mine)} rounds) | {rounds.cell(mine, 1)} | "
              f"{rounds.cell(bare, 1)} (bare C++) | {rounds.against(ratio, 0.5)} |")
    mask = ours["mask_1920x1080"][0][1] / ours["mask_1920x1080"][0][0]
    peer = numpy_seconds / count
    print(f"| SetWindowMaskZPX runs, 1920 x 1080 ({len(ys)} runs) | {mask * 1000:.2f} ms | {peer * 1000:.2f} ms (numpy, runs only) | {peer / mask:.1f}x |")


main()
