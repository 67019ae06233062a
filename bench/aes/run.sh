#!/bin/sh
# Builds and runs the AES benchmark.  Usage: bench/aes/run.sh [build-dir]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
if ! log=$(ninja -C "$build" aes_bench aes_bench_openssl PellumAES PellumAESTableForm 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
RB_BUILD_DIR="$build" exec "$build/testbin/aes_bench"
