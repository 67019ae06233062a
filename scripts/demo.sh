#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo host program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build
build/bin/rbhost run examples/string_tour.rbs
