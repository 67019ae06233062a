"""The loops of loops/ under rbhost, CPython 3 and Lua 5.4, each program the
same in the three languages and on the same argument. Every contender runs the
same number of rounds, interleaved (the order turns each round); wall time of
the whole process (rbhost starts in about 28 ms, CPython in 15, Lua in 1).
Prints medians with min-max, each peer's median over ours (above 1.0: ours is
faster) and that ratio against its goal. The three outputs must agree.

usage: versus_peers.py RBHOST [ROUNDS] [SCALE]"""
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "loops")
# program, argument, goal over CPython, goal over Lua (None: no Lua goal)
LOOPS = [
    ("int_arith", 10_000_000, 2.0, 1.0),
    ("method_calls", 3_000_000, 2.0, 1.0),
    ("array_index", 5_000_000, 2.0, 1.0),
    ("string_build", 2_000_000, 2.0, 1.0),
    ("quicksort", 1_000_000, 2.0, None),
    ("builtin_sort", 1_000_000, 2.0, None),
]


def timed(cmd):
    t0 = time.perf_counter()
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    return time.perf_counter() - t0, out


def spread(ts):
    return "%.3f (%.3f-%.3f)" % (statistics.median(ts), min(ts), max(ts))


def verdict(ratio, goal):
    return "%.2f / %.1f %s" % (ratio, goal, "met" if ratio >= goal else "NOT met")


def main():
    rbhost = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    scale = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    python = "/usr/bin/python3"
    lua = shutil.which("lua5.4") or sys.exit("lua5.4 is not installed (scripts/deps.sh)")
    print("%d rounds each, interleaved; seconds, median (min-max)" % rounds)
    print("| loop | n | rbhost | CPython | Lua 5.4 | CPython/rbhost vs goal | Lua/rbhost vs goal |")
    print("|---|---|---|---|---|---|---|")
    for name, n, py_goal, lua_goal in LOOPS:
        arg = str(int(n * scale))
        cmds = [[rbhost, "run", os.path.join(HERE, name + ".rbs"), arg],
                [python, os.path.join(HERE, name + ".py"), arg],
                [lua, os.path.join(HERE, name + ".lua"), arg]]
        times = [[], [], []]
        for r in range(rounds):
            order = [(r + k) % 3 for k in range(3)]
            outs = {}
            try:
                for k in order:
                    t, outs[k] = timed(cmds[k])
                    times[k].append(t)
            except subprocess.CalledProcessError as e:
                print("| %s | %s | fails: %s |" % (name, arg, (e.stderr or "").strip()[:80]))
                break
            if not (outs[0] == outs[1] == outs[2]):
                sys.exit("%s: the outputs differ: %r %r %r" % (name, outs[0], outs[1], outs[2]))
        if len(times[2]) < rounds:
            continue
        ours, py, lu = (statistics.median(t) for t in times)
        print("| %s | %s | %s | %s | %s | %s | %s |" % (
            name, arg, spread(times[0]), spread(times[1]), spread(times[2]),
            verdict(py / ours, py_goal), verdict(lu / ours, lua_goal) if lua_goal else "%.2f (no goal)" % (lu / ours)))
        sys.stdout.flush()


main()
