#!/bin/sh
# Builds and runs the UDP benchmark in a release build of its own.
# Usage: bench/sockets_udp/run.sh [build-dir]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-udp}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
ninja -C "$build" udp_bench rbhost ZPXTidewirePlugin >/dev/null
RB_BUILD_DIR="$build" exec "$build/testbin/udp_bench"
