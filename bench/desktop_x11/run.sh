#!/usr/bin/env bash
# Runs bench_desktop_x11 RUNS times (5 unless set) on one private Xvfb and
# prints each ratio's median [min-max] over the runs (bare / mirrored for
# show, mirrored / bare rate for input: 1 is as fast as bare xcb).
#   run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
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
/usr/bin/python3 - "$out" <<'PY'
import statistics, sys
runs, cur = [], {}
for line in open(sys.argv[1]):
    name, n, s = line.rstrip("\n").split("\t")
    if name in cur:
        runs.append(cur)
        cur = {}
    cur[name] = (int(n), float(s))
if cur:
    runs.append(cur)
show = [r["show_bare_shm"][1] / r["show_mirror"][1] for r in runs]
rate = lambda r, k: r[k][0] / r[k][1]
inp = [rate(r, "input_mirror") / rate(r, "input_bare_xcb") for r in runs]
fmt = lambda v: f"{statistics.median(v):.2f} [{min(v):.2f}-{max(v):.2f}]"
print(f"| measure ({len(runs)} runs) | median [min-max] | goal |")
print("|---|---|---|")
print(f"| show ratio (bare time / mirror time) | {fmt(show)} | 0.8 |")
print(f"| input ratio (mirror rate / bare xcb rate) | {fmt(inp)} | 0.5 |")
print(f"| input events per second, mirror | {statistics.median([rate(r, 'input_mirror') for r in runs]):,.0f} | |")
print(f"| input events per second, bare xcb | {statistics.median([rate(r, 'input_bare_xcb') for r in runs]):,.0f} | |")
PY
