#!/usr/bin/env bash
# Installs what is missing, builds quietly, and runs the demo host program.
set -euo pipefail
cd "$(dirname "$0")/.."
log=build-demo.log
echo "building (log in $log) ..."
if ! { scripts/deps.sh && scripts/build.sh build; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "the build failed; the whole log is in $log" >&2
  exit 1
fi
echo "== examples/string_tour.rbs"
build/bin/rbhost run examples/string_tour.rbs
