#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the address and undefined-behaviour sanitizer build, the thread sanitizer
# build, and each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

echo "== normal build"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$jobs" -LE fuzz

echo "== address and undefined-behaviour sanitizers"
scripts/build.sh build-asan -DRB_SANITIZE=address -DRB_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE 'fuzz|soak'

echo "== thread sanitizer"
scripts/build.sh build-tsan -DRB_SANITIZE=thread -DRB_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs" -LE 'fuzz|soak'

echo "== fuzz targets"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DRB_FUZZ=ON -DRB_BENCH=OFF
ctest --test-dir build-fuzz --output-on-failure -j"$jobs" -L fuzz
echo "== all tests passed"
