#!/usr/bin/env bash
# Builds bench_movie_text (optimised), makes once with ffmpeg an hour-long
# movie with a chapter a minute, a time code track and a hundred metadata
# items, then times the engine reading them beside ffprobe:
#   ./bench/movietoolbox/run_text.sh [BUILD_DIR] [MINUTES]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
minutes="${2:-60}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_movie_text
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
{
  echo ";FFMETADATA1"
  for ((i = 0; i < minutes; i++)); do
    printf '[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=Chapter %d of the long movie\n' \
      $((i * 60000)) $(((i + 1) * 60000)) $((i + 1))
  done
} > "$work/chapters.txt"
tags=()
for ((i = 1; i <= 100; i++)); do tags+=(-metadata "com.example.item$i=value number $i of the hundred"); done
# 64x48 Photo JPEG at 30000/1001 fps: about 108,000 video samples beside the
# time code; the metadata as keyed ('mdta') items.
ffmpeg -v error -y -f lavfi -i "testsrc=size=64x48:rate=30000/1001" -i "$work/chapters.txt" \
  -map 0 -map_chapters 1 -t $((minutes * 60)) -c:v mjpeg -q:v 10 -timecode '01:00:00;00' \
  -movflags use_metadata_tags "${tags[@]}" "$work/long.mov"
cat "$work/long.mov" > /dev/null  # warm the page cache before anything is timed
"$build/testbin/bench_movie_text" run "$work/long.mov"
