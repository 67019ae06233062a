"""The Python side of the mutex benchmark: for each of N names, open (or
create) a lock file, take a shared fcntl lock, and close it, as a named
mutex's create and close do at the least. Then the table of both sides.
    bench_fcntl.py FOLDER OURS_TSV"""
import fcntl
import os
import sys
import time


def fcntl_loop(folder, count):
    os.makedirs(folder, exist_ok=True)
    start = time.perf_counter()
    for i in range(count):
        fd = os.open(f"{folder}/m.bench.mutex.{i}", os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
        fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB, 1, 0)
        os.close(fd)
    return time.perf_counter() - start


def main(folder, ours_file):
    ours = {}
    for line in open(ours_file):
        name, count, seconds = line.split("\t")
        ours[name] = (int(count), float(seconds))
    links, lnkinfo = ours["links_create"][0], ours["lnkinfo_read"][1]
    mutexes = ours["mutex_create_close"][0]
    python = fcntl_loop(f"{folder}/python_locks", mutexes)
    rows = [
        ("create shell links", links, ours["links_create"][1], None, ""),
        ("resolve shell links", links, ours["links_resolve"][1], lnkinfo, "lnkinfo, one process per link"),
        ("create+close named mutexes", mutexes, ours["mutex_create_close"][1], python, "Python loop: open, fcntl lock, close"),
    ]
    print(f"{'operation':<28} {'count':>7} {'ours /s':>10} {'peer /s':>10} {'ratio':>7}  peer")
    for name, count, seconds, peer, label in rows:
        peer_rate = f"{count / peer:>10.0f}" if peer else f"{'':>10}"
        ratio = f"{peer / seconds:>6.1f}x" if peer else f"{'':>7}"
        print(f"{name:<28} {count:>7} {count / seconds:>10.0f} {peer_rate} {ratio}  {label}")


main(sys.argv[1], sys.argv[2])
