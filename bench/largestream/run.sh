#!/usr/bin/env bash
# Builds bench_largestream and the plug-in, then measures it beside dd and a
# Python loop on the same files, page cache warm, best of three rounds of
# each side, then ReadLong and WriteLong from host programs beside Python
# and a C loop of write(4) (bench_typed_calls.py; RB_BENCH_ROUNDS rounds,
# 7 by default): ./bench/largestream/run.sh [BUILD_DIR]
# Needs about 1.2 GiB free in the temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_largestream bench_typed_calls rbhost ZPXLargeStreamPlugin
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Warm the cache: write the files once before anything is timed.
dd if=/dev/zero of="$work/big.bin" bs=1M count=1024 status=none
# Random longs: Python builds a new int for each, as for real data (zeros it would share).
dd if=/dev/urandom of="$work/longs.bin" bs=1M count=64 status=none
cat "$work/big.bin" "$work/longs.bin" > /dev/null
RB_BUILD_DIR="$build" python3 "$root/bench/largestream/bench_peers.py" "$work" "$build/bin/bench_largestream" 3
python3 "$root/bench/largestream/bench_typed_calls.py" "$work" "$build" "${RB_BENCH_ROUNDS:-7}"
