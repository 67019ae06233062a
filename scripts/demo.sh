#!/usr/bin/env bash
# Installs what is missing, builds only what the demo runs (rbhost and the
# string plug-in) showing its progress, and runs the demo host program.
set -euo pipefail
cd "$(dirname "$0")/.."
log=build-demo.log
fail() {
  tail -n 40 "$log"
  echo "the build failed; the whole log is in $log" >&2
  exit 1
}
: >"$log"
echo "checking the system packages ..."
scripts/deps.sh >>"$log" 2>&1 || fail
echo "configuring (log in $log) ..."
cmake -S . -B build -G Ninja >>"$log" 2>&1 || fail
# Ninja's [done/total] on one line, the rest in the log.
NINJA_STATUS="[%f/%t] " ninja -C build -j"${JOBS:-$(nproc)}" rbhost ZPXStringPlugin 2>&1 |
  tee -a "$log" |
  awk -v tty="$([ -t 1 ] && echo 1)" '
    /^\[[0-9]+\/[0-9]+\] / {
      split(substr($1, 2), n, "/")
      line = sprintf("building rbhost and ZPXStringPlugin: %d of %d steps", n[1], n[2])
      if (tty) printf "\r%s", line
      else if (n[1] == n[2] || n[1] % 25 == 0) print line
      fflush()
    }
    END { if (tty) print ""; print "built" }'
((PIPESTATUS[0] == 0)) || fail
echo "== examples/string_tour.rbs"
build/bin/rbhost run examples/string_tour.rbs
