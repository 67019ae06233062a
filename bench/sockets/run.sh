#!/usr/bin/env bash
# Builds and runs the socket benchmark in a release build of its own.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build-bench-sockets}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" tide_socket_bench ZPXTidewirePlugin >/dev/null
RB_BUILD_DIR="$build" "$build/testbin/tide_socket_bench"
