#!/usr/bin/env bash
# Builds rbhost, ZPXWinPlugin and bench_windows, then measures shell links
# beside lnkinfo and named mutexes beside a Python loop of fcntl locks, from
# a host program and on the platform layer, the contenders taking turns
# round by round on the same links and the same number of names:
# ./bench/windows/run.sh [BUILD_DIR] (BENCH_ROUNDS=N for other than 5)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_windows rbhost ZPXWinPlugin
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/windows/bench_fcntl.py" "$work" "$build"
