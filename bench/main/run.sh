#!/usr/bin/env bash
# Builds bench_main and the plug-in, then measures both sides on the same
# inputs: ./bench/main/run.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
ninja -C "$build" bench_main ZPXMainPlugin
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
RB_BUILD_DIR="$build" python3 "$root/bench/main/bench_python.py" "$work" "$build/testbin/bench_main"
