#!/usr/bin/env bash
# Pictures of movies: the movie engine beside ffmpeg and a bare libavcodec
# loop, each contender its own process, best of three, page cache warm:
#   ./bench/movie_pictures/run.sh [BUILD_DIR]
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

best() {  # best of three wall-clock seconds of a command
  local best=""
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    best=$(awk -v a="$best" -v s="$s" -v e="$e" 'BEGIN { d = e - s; if (a == "" || d < a) print d; else print a }')
  done
  echo "$best"
}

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
ffmpeg_each() { for t in $times; do ffmpeg -v error -ss "$t" -i "$work/hd20.mov" -frames:v 1 -f rawvideo -pix_fmt bgra -y /dev/null; done; }

ours_random=$(best "$build/bin/rbhost" run --plugins "$build/plugins" "$work/pictures.rbs" "$work/hd20.mov")
ffmpeg_random=$(best ffmpeg_each)
libav_random=$(best "$bench" libav-random "$work/hd20.mov" $times)
ours_all=$(best "$bench" engine-all "$work/hd10.mov")
ffmpeg_all=$(best ffmpeg -v error -i "$work/hd10.mov" -f rawvideo -pix_fmt bgra -y /dev/null)
ours_enc=$(best "$bench" engine-rle-encode "$work/frames.argb" 640 480 300 "$work/ours_rle.mov")
ffmpeg_enc=$(best ffmpeg -v error -f rawvideo -pix_fmt argb -s 640x480 -r 30 -i "$work/frames.argb" -c:v qtrle -y "$work/ffmpeg_rle.mov")
ours_dec=$(best "$bench" engine-rle-decode "$work/ffmpeg_rle.mov")
ffmpeg_dec=$(best ffmpeg -v error -i "$work/ffmpeg_rle.mov" -f rawvideo -pix_fmt argb -y /dev/null)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "| contender | seconds | their time / ours |"
echo "|---|---|---|"
echo "| 20 random 1080p frames: MoviePictureZPX in a host program | $ours_random | |"
echo "| 20 x ffmpeg -ss T -frames:v 1 | $ffmpeg_random | $(ratio "$ffmpeg_random" "$ours_random") |"
echo "| libavcodec seek-and-decode loop | $libav_random | $(ratio "$libav_random" "$ours_random") |"
echo "| every frame of 10 s 1080p in order: engine into a graphics world | $ours_all | |"
echo "| ffmpeg -f rawvideo -pix_fmt bgra | $ffmpeg_all | $(ratio "$ffmpeg_all" "$ours_all") |"
echo "| 300 pictures 640x480 into 'rle ': engine | $ours_enc | |"
echo "| ffmpeg -c:v qtrle | $ffmpeg_enc | $(ratio "$ffmpeg_enc" "$ours_enc") |"
echo "| decoding that 'rle ' movie: engine | $ours_dec | |"
echo "| ffmpeg's qtrle decoder to argb | $ffmpeg_dec | $(ratio "$ffmpeg_dec" "$ours_dec") |"
