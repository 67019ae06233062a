"""The Windows-style bench: shell links and named mutexes from a host program
(windows.rbs under rbhost, as users call ZPXWinPlugin), the same work on the
platform layer from C++ (bench_windows, extra rows), lnkinfo reading the
links (one process per link) and a Python loop of fcntl locks (for each of N
names: open or create a lock file, take a shared lock, close it, as a named
mutex's create and close do at the least). The contenders take turns round
by round; figures are medians with min-max.
    bench_fcntl.py FOLDER BUILD [LINKS [MUTEXES]]"""
import fcntl
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import rounds as R  # noqa: E402


def fcntl_loop(folder, count):
    os.makedirs(folder, exist_ok=True)
    start = time.perf_counter()
    for i in range(count):
        fd = os.open(f"{folder}/m.bench.mutex.{i}", os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
        fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 0)
        os.close(fd)
    return time.perf_counter() - start


def table(out):
    found = {}
    for line in out.splitlines():
        name, count, seconds = line.split("\t")
        found[name] = float(seconds)
    return found


def main(folder, build, links, mutexes):
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(f"{folder}/links", exist_ok=True)
    os.makedirs(f"{folder}/targets", exist_ok=True)
    for i in range(100):
        with open(f"{folder}/targets/t{i}.txt", "w") as f:
            f.write("x")
    env = dict(os.environ, RB_PLATFORM_RUNTIME_DIR=f"{folder}/objects")

    def host_program():
        return table(subprocess.run([f"{build}/bin/rbhost", "run", f"{here}/windows.rbs", folder, str(links),
                                     str(mutexes)], capture_output=True, text=True, check=True, env=env).stdout)

    def platform_layer():
        return table(subprocess.run([f"{build}/testbin/bench_windows", folder, str(links), str(mutexes)],
                                    capture_output=True, text=True, check=True, env=env).stdout)

    count = R.rounds(5)
    runs = R.interleaved(count, {
        "host": host_program,
        "platform": platform_layer,
        "python": lambda: fcntl_loop(f"{folder}/python_locks", mutexes),
    })

    def rates(values, n):
        return [n / v for v in values]

    host = {k: rates([r[k] for r in runs["host"]], n) for k, n in
            [("links_create", links), ("links_resolve", links), ("mutex_create_close", mutexes)]}
    plat = {k: rates([r[k] for r in runs["platform"]], n) for k, n in
            [("links_create", links), ("links_resolve", links), ("mutex_create_close", mutexes)]}
    lnkinfo = rates([r["lnkinfo_read"] for r in runs["platform"]], links)
    python = rates(runs["python"], mutexes)
    print(f"operations per second, median [min-max] of {count} interleaved rounds")
    print(f"{'operation':<40} {'count':>7} {'ours /s':>24} {'peer /s':>24}  {'ours / peer':<22} peer")
    rows = [
        ("create shell links (host program)", links, host["links_create"], None, ""),
        ("resolve shell links (host program)", links, host["links_resolve"], lnkinfo, "lnkinfo, one process per link"),
        ("create+close named mutexes (host program)", mutexes, host["mutex_create_close"], python,
         "Python loop: open, fcntl lock, close"),
        ("create shell links (platform layer, C++)", links, plat["links_create"], None, ""),
        ("resolve shell links (platform layer, C++)", links, plat["links_resolve"], lnkinfo, "lnkinfo"),
        ("create+close mutexes (platform layer, C++)", mutexes, plat["mutex_create_close"], python, "Python loop"),
    ]
    for name, n, ours, peer, label in rows:
        peer_cell = R.cell(peer) if peer else ""
        ratio = R.no_goal(R.spread(ours)[0] / R.spread(peer)[0]) if peer else ""
        print(f"{name:<40} {n:>7} {R.cell(ours):>24} {peer_cell:>24}  {ratio:<22} {label}")


main(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 2000,
     int(sys.argv[4]) if len(sys.argv) > 4 else 20000)
