#!/bin/sh
# The Qt window's Convert against kelpo-cli on the same pair, side by side:
#   bench/run_window.sh [SIZE_MB] [RUNS]        (defaults 100 and 11)
# Alternates the two, each writing a new difference file, and prints both medians and their
# ratio. The window's time is Convert alone, measured inside window_convert; kelpo-cli's is
# its whole process, start included. Needs a build in build/ (scripts/test or scripts/run).
set -eu
cd "$(dirname "$0")/.."
size=${1:-100}
runs=${2:-11}
scratch=$(mktemp -d "${BENCH_DIR:-/dev/shm}/kelpo-window-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

python3 bench/make_pair.py "$size" "$scratch" >/dev/null 2>&1
QT_QPA_PLATFORM=offscreen python3 - "$scratch" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
folder, runs = sys.argv[1], int(sys.argv[2])
seed, figure = os.path.join(folder, "seed.obj"), os.path.join(folder, "figure.obj")
window, cli = [], []
for _ in range(runs):
    for name in ("figure.pcf", "cli.pcf"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    out = subprocess.run(["build/bench/window_convert", seed, figure], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    window.append(float(out))
    start = time.perf_counter()
    subprocess.run(["build/cli/kelpo-cli", "encode", seed, figure, "-o", os.path.join(folder, "cli.pcf")],
                   check=True)
    cli.append(time.perf_counter() - start)
w, c = statistics.median(window), statistics.median(cli)
print(f"{runs} runs each, {os.path.getsize(figure) / 1e6:.0f} MB figure")
print(f"window Convert  median {w * 1000:.1f} ms")
print(f"kelpo-cli       median {c * 1000:.1f} ms")
print(f"window / kelpo-cli = {w / c:.2f}")
PY
