#!/usr/bin/env bash
# Builds bench_movietoolbox (optimised), makes an hour-long 30 fps movie with
# a sound track once with ffmpeg in a temporary folder, then times the engine
# opening, indexing and flattening it beside ffprobe and ffmpeg:
#   ./bench/movietoolbox/run.sh [BUILD_DIR] [SECONDS]
# Needs about 2 GiB free in the temporary folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
seconds="${2:-3600}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_movietoolbox
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# 160x120 Photo JPEG at 30 fps and 22.05 kHz mono AAC: about 180,000 samples.
ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=30" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050" -t "$seconds" \
  -c:v mjpeg -q:v 8 -c:a aac -b:a 32k -ac 1 "$work/long.mov"
cat "$work/long.mov" > /dev/null  # warm the page cache before anything is timed
"$build/testbin/bench_movietoolbox" run "$work/long.mov" "$work"
