#!/usr/bin/env bash
# Builds bench_movietoolbox (optimised), makes an hour-long 30 fps movie with
# a sound track once with ffmpeg in a temporary folder, then times the engine
# opening, indexing and flattening it beside ffprobe, ffmpeg and cp + fsync:
#   ./bench/movietoolbox/run.sh [BUILD_DIR] [SECONDS]
# RB_BENCH_TWO_HOURS=1 makes the two-hour movie instead (about 1.45 GB, at a
# finer JPEG quality; needs about 9 GB free in the temporary folder, so it is
# not the default); RB_BENCH_ROUNDS=N sets the flattening rounds (5).
# Needs about 4 GiB free in the temporary folder otherwise.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
seconds="${2:-3600}"
quality=8
if [ "${RB_BENCH_TWO_HOURS:-0}" = 1 ]; then
  seconds=7200
  quality=3
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_movietoolbox
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# 160x120 Photo JPEG at 30 fps and 22.05 kHz mono AAC: about 180,000 samples an hour.
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=160x120:rate=30" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050" -t "$seconds" \
  -c:v mjpeg -q:v "$quality" -c:a aac -b:a 32k -ac 1 "$work/long.mov"
cat "$work/long.mov" > /dev/null  # warm the page cache before anything is timed
"$build/bin/bench_movietoolbox" run "$work/long.mov" "$work"
