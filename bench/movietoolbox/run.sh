#!/usr/bin/env bash
# Builds bench_movietoolbox, rbhost and the movie plug-ins (optimised), makes
# an hour-long 30 fps movie with a sound track once with ffmpeg in a
# temporary folder (554 MiB), then times the engine opening and indexing it
# beside ffprobe, and a host program flattening it beside ffmpeg -c copy and
# cp + fsync, the contenders taking turns round by round:
#   ./bench/movietoolbox/run.sh [BUILD_DIR] [SECONDS]
# BENCH_TWO_HOUR_MOVIE=1 also times a two-hour movie of about 1.5 GB, the
# length of a feature film; it is opt-in because making it and its rounds
# take several minutes and about 6 GB free in the temporary folder (the
# one-hour case needs about 2.5 GB). BENCH_ROUNDS=N for other than 5 rounds.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
seconds="${2:-3600}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_movietoolbox rbhost ZPXQTMoviesPlugin
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# 160x120 Photo JPEG at 30 fps and 22.05 kHz mono AAC: about 180,000 samples
# an hour; the quality sets the bytes per frame.
make_movie() {  # seconds, JPEG quality, file
  ffmpeg -v error -y -f lavfi -i "testsrc=size=160x120:rate=30" \
    -f lavfi -i "sine=frequency=440:sample_rate=22050" -t "$1" \
    -c:v mjpeg -q:v "$2" -c:a aac -b:a 32k -ac 1 "$3"
  cat "$3" > /dev/null  # warm the page cache before anything is timed
}
make_movie "$seconds" 8 "$work/long.mov"
"$build/testbin/bench_movietoolbox" run "$work/long.mov" "$work" "$build/bin/rbhost" "$root/bench/movietoolbox/flatten.rbs"
if [ "${BENCH_TWO_HOUR_MOVIE:-}" = 1 ]; then
  rm -f "$work"/*.mov
  make_movie 7200 3 "$work/two-hours.mov"
  echo
  "$build/testbin/bench_movietoolbox" run "$work/two-hours.mov" "$work" "$build/bin/rbhost" \
    "$root/bench/movietoolbox/flatten.rbs"
fi
