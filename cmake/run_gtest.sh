#!/usr/bin/env bash
# ctest's runner for one gtest binary: its output and exit status unchanged,
# except that a passing run in which tests skipped (GTEST_SKIP) exits 77, which
# ctest reports as skipped, and leaves the skipped tests with their reasons in
# <build>/Testing/skipped/<binary>.txt for scripts/test.sh to list. (A skip
# pattern on the output would also hide a failure of the same binary.)
set -uo pipefail
binary=$1
record=${RB_BUILD_DIR:-.}/Testing/skipped/$(basename "$binary").txt
mkdir -p "$(dirname "$record")"
rm -f "$record"
log=$(mktemp)
# Named objects (mutexes) live in a folder of this run only, so that the same
# test running at the same moment in another build never meets its names.
objects=$(mktemp -d)
export RB_PLATFORM_RUNTIME_DIR=${RB_PLATFORM_RUNTIME_DIR:-$objects/objects}
trap 'rm -f "$log"; rm -rf "$objects"' EXIT
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
# The binary's own count of its tests, "passed failed skipped", for the
# closing line of scripts/test.sh (none when the binary did not finish).
counts=${RB_BUILD_DIR:-.}/Testing/counts/$(basename "$binary").txt
mkdir -p "$(dirname "$counts")"
awk '
  /^\[  PASSED  \] [0-9]+ tests?\.$/ { p = $4 }
  /^\[  FAILED  \] [0-9]+ tests?, listed below:$/ { f = $4 }
  /^\[  SKIPPED \] [0-9]+ tests?, listed below:$/ { s = $4 }
  /^\[==========\] [0-9]+ tests? from .* ran\./ { done = 1 }
  END { if (done) print p + 0, f + 0, s + 0 }
' "$log" > "$counts"
if [ "$rc" -eq 0 ] && grep -qE '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$' "$log"; then
  awk -v bin="$(basename "$binary")" '
    /^\[ RUN      \] / { name = $4; reason = ""; inside = 0; next }
    /: Skipped$/ { inside = 1; next }
    /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
      print bin " " name ": " (reason == "" ? "(no reason given)" : reason)
      inside = 0; next
    }
    inside && NF { reason = reason (reason == "" ? "" : " ") $0 }
  ' "$log" > "$record"
  rc=77
fi
exit "$rc"
