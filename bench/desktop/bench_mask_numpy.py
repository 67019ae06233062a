#!/usr/bin/python3
"""The window mask's run building in numpy on the pixels bench_desktop wrote,
then the table of both sides (messages: the median rate over the rounds, the
ratio's median and [min-max] over the rounds).   bench_mask_numpy.py FOLDER OURS.tsv"""
import statistics
import sys
import time

import numpy as np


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

    print("| measure | ours | peer | ratio median [min-max] |")
    print("|---|---|---|---|")
    for name, peer in (("sent", "sent_bare"), ("posted", "posted_bare")):
        mine, bare = rates(name), rates(peer)
        ratios = [a / b for a, b in zip(mine, bare)]
        print(f"| messages {name} per second ({len(ratios)} rounds) | {statistics.median(mine):,.0f} | "
              f"{statistics.median(bare):,.0f} (bare C++) | "
              f"{statistics.median(ratios):.2f} [{min(ratios):.2f}-{max(ratios):.2f}] |")
    mask = ours["mask_1920x1080"][0][1] / ours["mask_1920x1080"][0][0]
    peer = numpy_seconds / count
    print(f"| SetWindowMaskZPX runs, 1920 x 1080 ({len(ys)} runs) | {mask * 1000:.2f} ms | {peer * 1000:.2f} ms (numpy, runs only) | {peer / mask:.1f}x |")


main()
