#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build
# (with the socket soak test), the address and undefined-behaviour sanitizer
# build, the thread sanitizer build, and each fuzz target for a bounded time.
# Each configuration ends with the tests that skipped and why; run as root
# (as CI runs, with every package installed) a skipped test fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${JOBS:-$(nproc)}

# run_tests DIR [ctest options...]: ctest in DIR, then the skipped tests.
run_tests() {
  local dir=$1
  shift
  rm -rf "$dir/Testing/skipped"
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" "$@" || status=$?
  local skipped=()
  if [ -d "$dir/Testing/skipped" ]; then
    mapfile -t skipped < <(cat "$dir"/Testing/skipped/*.txt 2>/dev/null | sort)
  fi
  if ((${#skipped[@]})); then
    echo "-- ${#skipped[@]} test(s) skipped in $dir:"
    printf '   %s\n' "${skipped[@]}"
  else
    echo "-- no test skipped in $dir"
  fi
  if ((status)); then
    echo "== tests failed in $dir"
    exit "$status"
  fi
  if ((${#skipped[@]})) && [ "$(id -u)" -eq 0 ]; then
    echo "== running as root with every package installed, no test may skip; the ${#skipped[@]} above did"
    exit 1
  fi
}

echo "== normal build"
scripts/build.sh build
run_tests build -LE fuzz

echo "== address and undefined-behaviour sanitizers"
scripts/build.sh build-asan -DRB_SANITIZE=address -DRB_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 run_tests build-asan -LE 'fuzz|soak'

echo "== thread sanitizer"
scripts/build.sh build-tsan -DRB_SANITIZE=thread -DRB_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 run_tests build-tsan -LE 'fuzz|soak'

echo "== fuzz targets (only they are built)"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DRB_FUZZ=ON -DRB_BENCH=OFF
run_tests build-fuzz -L fuzz
echo "== all tests passed"
