#!/usr/bin/env bash
# Builds bench_windows, then measures shell links beside lnkinfo and named
# mutexes beside a Python loop of fcntl locks, in one run on the same links
# and the same number of names: ./bench/windows/run.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_windows
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/testbin/bench_windows" "$work" > "$work/ours.tsv"
python3 "$root/bench/windows/bench_fcntl.py" "$work" "$work/ours.tsv"
