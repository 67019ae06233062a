#!/usr/bin/env bash
# Runs bench_desktop_x11 in rounds (BENCH_ROUNDS, 5 unless set) on one
# private Xvfb and prints median [min-max] of the rounds and the ratio of the
# medians against each goal (1 is as fast as bare xcb).   run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
runs=${BENCH_ROUNDS:-5}
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xpid <&3
read -r display <&3
out=$(mktemp)
trap 'kill "$xpid"; rm -f "$out"' EXIT
# A run that loses the server (servers come and go elsewhere on the machine)
# is tried again, up to three times.
for ((i = 0; i < runs; i++)); do
  for attempt in 1 2 3; do
    if one=$(DISPLAY=":$display" "$build/testbin/bench_desktop_x11"); then
      printf '%s\n' "$one" | tee -a "$out"
      break
    fi
  done
done
/usr/bin/python3 - "$out" "$(cd "$(dirname "$0")/../common" && pwd)" <<'PY'
import statistics, sys
sys.path.insert(0, sys.argv[2])
import rounds
runs, cur = [], {}
for line in open(sys.argv[1]):
    name, n, s = line.rstrip("\n").split("\t")
    if name in cur:
        runs.append(cur)
        cur = {}
    cur[name] = (int(n), float(s))
if cur:
    runs.append(cur)
col = lambda k, f: [f(r[k]) for r in runs]
fps = lambda v: v[0] / v[1]
show, show_bare = col("show_mirror", fps), col("show_bare_shm", fps)
ev, ev_bare = [x / 1e6 for x in col("input_mirror", fps)], [x / 1e6 for x in col("input_bare_xcb", fps)]
med = statistics.median
print(f"| measure ({len(runs)} rounds) | ours | peer | ratio |")
print("|---|---|---|---|")
print(f"| 1920 x 1080 frames shown per second | {rounds.cell(show, 0)} | {rounds.cell(show_bare, 0)} (bare XShmPutImage) | "
      f"{rounds.against(med(show) / med(show_bare), 0.8)} |")
print(f"| million X input events to host events per second | {rounds.cell(ev, 2)} | {rounds.cell(ev_bare, 2)} (bare xcb loop) | "
      f"{rounds.against(med(ev) / med(ev_bare), 0.5)} |")
PY
