#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build
# (with the socket soak test), the address and undefined-behaviour sanitizer
# build, the thread sanitizer build, and each fuzz target for a bounded time.
# Each configuration ends with the tests that skipped and why; run as root
# (as CI runs, with every package installed) a skipped test fails the run.
# Every stage prints its time and CPU seconds; a build's log stays in
# <build>/build.log (its tail is shown when it fails); the last line counts
# every test run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${JOBS:-$(nproc)}
totals=$(mktemp)
trap 'rm -f "$totals" "${cpu_file:-}"' EXIT

# The closing line: every test of every configuration, a gtest binary counted
# by its own tests.
summary() {
  awk '{ p += $1; f += $2; s += $3 } END { printf "%d passed, %d failed, %d skipped\n", p, f, s }' "$totals"
}

# cpu: sets CPU to the whole seconds (user + system) of every finished child;
# `times` runs in this shell, a subshell would count only its own children.
cpu_file=$(mktemp)
cpu() {
  times >"$cpu_file"
  CPU=$(awk 'NR == 2 {
    for (i = 1; i <= 2; i++) { split($i, t, "m"); sub("s", "", t[2]); c += t[1] * 60 + t[2] }
    printf "%d\n", c }' "$cpu_file")
}

# build STAGE DIR [cmake options...]: the build, quiet, its log in DIR/build.log.
build() {
  local stage=$1 dir=$2
  shift 2
  local start=$SECONDS cpu0
  cpu
  cpu0=$CPU
  mkdir -p "$dir"
  echo "== $stage: building in $dir"
  if ! scripts/build.sh "$dir" "$@" >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log"
    echo "== $stage: the build failed after $((SECONDS - start)) s; the whole log is in $dir/build.log"
    echo "== $(summary)"
    exit 1
  fi
  cpu
  echo "   built in $((SECONDS - start)) s ($((CPU - cpu0)) CPU s)"
}

# count DIR: adds the tests of DIR's last ctest run to the totals.
count() {
  local dir=$1
  /usr/bin/python3 - "$dir" >>"$totals" <<'PY'
import os, sys, xml.etree.ElementTree as ET
d = sys.argv[1]
p = f = s = 0
for case in ET.parse(os.path.join(d, "Testing", "results.xml")).getroot().iter("testcase"):
    name, status = case.get("name"), case.get("status")
    counts = os.path.join(d, "Testing", "counts", name + ".txt")
    own = open(counts).read().split() if os.path.exists(counts) else []
    if len(own) == 3:
        p, f, s = p + int(own[0]), f + int(own[1]), s + int(own[2])
        if status == "fail" and own[1] == "0":
            f += 1  # its tests passed, yet it failed (a sanitizer's report at exit)
    elif status == "run":
        p += 1
    elif status == "fail":
        f += 1
    else:
        s += 1
print(p, f, s)
PY
}

# run_tests DIR [ctest options...]: ctest in DIR, then the skipped tests.
run_tests() {
  local dir=$1
  shift
  local start=$SECONDS cpu0
  cpu
  cpu0=$CPU
  rm -rf "$dir/Testing/skipped" "$dir/Testing/counts" "$dir/Testing/results.xml"
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --output-junit "$(pwd)/$dir/Testing/results.xml" "$@" || status=$?
  [ -f "$dir/Testing/results.xml" ] && count "$dir"
  cpu
  echo "   tested in $((SECONDS - start)) s ($((CPU - cpu0)) CPU s)"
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
    echo "== $(summary)"
    exit "$status"
  fi
  if ((${#skipped[@]})) && [ "$(id -u)" -eq 0 ]; then
    echo "== running as root with every package installed, no test may skip; the ${#skipped[@]} above did"
    echo "== $(summary)"
    exit 1
  fi
}

build "normal build" build
run_tests build -LE fuzz

build "address and undefined-behaviour sanitizers" build-asan -DRB_SANITIZE=address -DRB_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 run_tests build-asan -LE 'fuzz|soak'

build "thread sanitizer" build-tsan -DRB_SANITIZE=thread -DRB_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 run_tests build-tsan -LE 'fuzz|soak'

CC=clang CXX=clang++ build "fuzz targets (only they are built)" build-fuzz -DRB_FUZZ=ON -DRB_BENCH=OFF
run_tests build-fuzz -L fuzz
echo "== all tests passed in $SECONDS s"
echo "== $(summary)"
