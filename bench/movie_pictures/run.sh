#!/usr/bin/env bash
# Pictures of movies: the movie engine beside ffmpeg and a bare libavcodec
# loop, each contender its own process, the same rounds each, interleaved
# (compare.py), page cache warm:
#   ./bench/movie_pictures/run.sh [BUILD_DIR [ROUNDS]]
# 1. one frame at 20 random times of a 1080p H.264 movie: a host program
#    calling MoviePictureZPX for each, ffmpeg -ss T -frames:v 1 once per
#    time, and libavcodec seeking and decoding each (bench_movie_pictures);
# 2. every frame of 10 s of 1080p H.264 in order, drawn into a graphics
#    world, beside ffmpeg decoding to B,G,R,A (both with their default threads);
# 3. 300 pictures of 640 x 480 into an 'rle ' track beside ffmpeg's qtrle
#    encoder on the same frames, and decoding that 'rle ' movie beside
#    ffmpeg's qtrle decoder.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" -j4 bench_movie_pictures rbhost ZPXQTMoviesPlugin
bench="$build/bin/bench_movie_pictures"
[ -x "$bench" ] || bench="$build/testbin/bench_movie_pictures"  # where test-enabled builds put tools
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25" -t 20 -c:v libx264 -preset veryfast -g 50 -bf 2 \
  -pix_fmt yuv420p "$work/hd20.mov"
ffmpeg -v error -y -i "$work/hd20.mov" -t 10 -c copy "$work/hd10.mov"
ffmpeg -v error -y -f lavfi -i "testsrc2=size=640x480:rate=30" -frames:v 300 -f rawvideo -pix_fmt argb "$work/frames.argb"
cat "$work"/* > /dev/null

# 20 times in 0.04 s steps, the same every run.
times=$(awk 'BEGIN { srand(23); for (i = 0; i < 20; i++) printf "%.2f ", int(rand() * 490) * 0.04 }')
{
  echo '#plugin "ZPXQTMoviesPlugin"'
  echo 'Dim m As Movie = GetFolderItem(Args(0)).OpenAsMovie'
  echo 'Dim p As Picture'
  for t in $times; do echo "p = m.MoviePictureZPX($t)"; done
  echo 'If p Is Nil Then Print "no picture"'
} > "$work/pictures.rbs"
/usr/bin/python3 "$root/bench/movie_pictures/compare.py" "$work" "$build" "$bench" "$times" "${2:-7}"
