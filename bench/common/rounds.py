"""Rounds for benchmarks on a shared machine, the Python side of rounds.h.

Every contender runs the same number of rounds, taking turns round by round
so that a noisy stretch hits them all; each figure is the median of its
rounds with the min and max. BENCH_ROUNDS overrides a bench's default.
"""
import os
import statistics
import time


def rounds(default):
    n = int(os.environ.get("BENCH_ROUNDS", "0") or 0)
    return n if n > 0 else default


def spread(runs):
    return statistics.median(runs), min(runs), max(runs)


def interleaved(count, contenders):
    """contenders: {name: callable returning a number or a dict of numbers}.
    Returns {name: [result of each round]} in round order."""
    runs = {name: [] for name in contenders}
    for _ in range(count):
        for name, run in contenders.items():
            runs[name].append(run())
    return runs


def cell(runs, digits=0):
    m, lo, hi = spread(runs)
    return f"{m:.{digits}f} [{lo:.{digits}f}-{hi:.{digits}f}]"


def against(ratio, goal):
    return f"{ratio:.2f}x (goal >= {goal:.2f}x: {'met' if ratio >= goal else 'missed'})"


def no_goal(ratio):
    return f"{ratio:.2f}x (no goal set)"


def seconds_per_call(call, at_least=0.1, fewest=3):
    """One round's figure for a short call: the mean seconds of as many calls
    as fill at_least seconds (at least fewest), the first call not timed."""
    call()
    calls = 0
    start = time.perf_counter()
    while True:
        call()
        calls += 1
        elapsed = time.perf_counter() - start
        if elapsed >= at_least and calls >= fewest:
            return elapsed / calls
