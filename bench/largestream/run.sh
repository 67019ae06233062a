#!/usr/bin/env bash
# Builds rbhost, the plug-in and the C++ bench, then measures the host
# program (streams.rbs) beside dd, Python loops and a bare C loop on the same
# files, page cache warm, the contenders taking turns round by round:
# ./bench/largestream/run.sh [BUILD_DIR] (BENCH_ROUNDS=N for other than 5).
# Needs about 1.2 GiB free in the temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" rbhost bench_largestream bench_write4 bench_typed_calls ZPXLargeStreamPlugin
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Warm the cache: write the files once before anything is timed.
dd if=/dev/zero of="$work/big.bin" bs=1M count=1024 status=none
dd if=/dev/urandom of="$work/longs.bin" bs=1M count=64 status=none  # random: Python caches small equal ints
cat "$work/big.bin" "$work/longs.bin" > /dev/null
python3 "$root/bench/largestream/bench_peers.py" "$work" "$build" 5
# The cost of one typed call split between the loop, the host and the stream.
python3 "$root/bench/largestream/bench_typed_calls.py" "$work" "$build" "${BENCH_ROUNDS:-7}"
