#!/usr/bin/env bash
# Runs bench_desktop_x11 on a private Xvfb and prints the ratios
# (bare / mirrored: 1 is as fast as bare xcb).   run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xpid <&3
read -r display <&3
trap 'kill "$xpid"' EXIT
DISPLAY=":$display" "$build/testbin/bench_desktop_x11" | tee /tmp/bench_desktop_x11.$$ 
awk -F'\t' '{t[$1]=$3; n[$1]=$2}
  END {printf "show ratio %.2f (goal 0.8), input ratio %.2f (goal 0.5)\n",
       t["show_bare_shm"]/t["show_mirror"], (n["input_mirror"]/t["input_mirror"])/(n["input_bare_xcb"]/t["input_bare_xcb"])}' /tmp/bench_desktop_x11.$$
rm -f /tmp/bench_desktop_x11.$$
