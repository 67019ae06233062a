#!/usr/bin/env bash
# Builds bench_quicktime (optimised), makes a one-minute fast-start movie
# with ffmpeg in a temporary folder, serves it from a loopback http server
# that answers ranges, and times the engine opening it from memory and from
# the URL beside ffprobe on the same bytes; then a one-minute movie's sound
# into the WAV sink from a host program beside ffmpeg to WAV (sound.py):
#   ./bench/quicktime/run.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build-bench}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_quicktime rbhost
work="$(mktemp -d)"
coproc server { /usr/bin/python3 "$root/plugins/quicktime/tests/loopback_http.py" "$work" "$work/requests.log" range; }
trap 'kill "$server_PID" 2>/dev/null || true; rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i "testsrc=size=320x240:rate=30" -f lavfi -i "sine=frequency=440:sample_rate=44100" \
  -t 60 -c:v mjpeg -q:v 5 -c:a aac -b:a 96k -movflags faststart "$work/movie.mov"
read -r ready port <&"${server[0]}"
[ "$ready" = READY ]
cat "$work/movie.mov" > /dev/null  # warm the page cache before anything is timed
"$build/testbin/bench_quicktime" run "$work/movie.mov" "http://127.0.0.1:$port/movie.mov"
/usr/bin/python3 "$root/bench/quicktime/sound.py" "$work" "$build"
