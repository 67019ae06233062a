#!/usr/bin/env bash
# Builds bench_desktop, measures messages through a procedure chain against
# bare C++ and the window mask against numpy on the same pixels, and prints
# the table: ./bench/desktop/run.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_desktop
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/testbin/bench_desktop" "$work" > "$work/ours.tsv"
/usr/bin/python3 "$root/bench/desktop/bench_mask_numpy.py" "$work" "$work/ours.tsv"
