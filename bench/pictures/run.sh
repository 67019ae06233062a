#!/usr/bin/env bash
# Builds bench_pictures and the three picture libraries (optimised), then
# times every effect on a 4000x3000 32-bit picture beside libvips, ImageMagick
# and memcpy, at one thread and at all cores: ./bench/pictures/run.sh [BUILD_DIR]
# (RB_BENCH_NO_PEERS=1 times ours and memcpy alone; bench_pictures NAME times
# only the operations whose names hold NAME).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_pictures MPImageFilter PellumRotation PellumFilters
RB_BUILD_DIR="$build" "$build/testbin/bench_pictures"
