"""The whole programs of tests/lang (program_*.rbs) under rbhost against their
line-by-line Python equivalents (python/program_*.py) under CPython, on the
same argument: the same number of rounds of each, interleaved (the order
turns each round), wall time of the whole process. Prints each side's median
with min-max and Python's median over ours (above 1.0: ours is faster).
Both outputs must be the same, or the comparison means nothing.

usage: versus_python.py RBHOST [ROUNDS]"""
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "tests", "lang")
# program: the argument that makes one run take a few tenths of a second
PROGRAMS = [("program_checksums", "4000"), ("program_sorting", "30000"), ("program_parser", "5000")]


def timed(cmd):
    t0 = time.perf_counter()
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    return time.perf_counter() - t0, out


def main():
    rbhost = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    python = sys.executable
    print("%-18s %8s  %-20s %-20s %s" % ("program", "arg", "rbhost s median (min-max)", "CPython s median (min-max)", "CPython/rbhost"))
    for name, arg in PROGRAMS:
        ours_cmd = [rbhost, "run", os.path.join(TESTS, name + ".rbs"), arg]
        py_cmd = [python, os.path.join(HERE, "python", name + ".py"), arg]
        ours, theirs = [], []
        for r in range(rounds):
            pair = [(ours_cmd, ours), (py_cmd, theirs)]
            if r % 2:
                pair.reverse()
            outs = []
            for cmd, times in pair:
                t, out = timed(cmd)
                times.append(t)
                outs.append(out)
            if outs[0] != outs[1]:
                sys.exit("%s: the outputs differ:\n%s\n---\n%s" % (name, outs[0], outs[1]))
        mo, mp = statistics.median(ours), statistics.median(theirs)
        print("%-18s %8s  %.3f (%.3f-%.3f)      %.3f (%.3f-%.3f)       %.2f" %
              (name, arg, mo, min(ours), max(ours), mp, min(theirs), max(theirs), mp / mo))


main()
