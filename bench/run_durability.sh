#!/usr/bin/env bash
# What it costs that a run returns only once its output is on the disk: kelpo-cli against an
# earlier kelpo-cli, side by side on a disk, writing a new output and replacing an existing one.
#
#     BASELINE_KELPO_CLI=PATH bench/run_durability.sh [BUILD_DIR]   (default: $BUILD_DIR, else build/)
#
# Environment: SIZES (default "100 1000"), RUNS (timed runs; default by size), WARMUP (default 1),
# SEED, DISK_DIR (a folder on a disk, default /var/tmp: on tmpfs a sync costs nothing),
# KELPO_CLI (default BUILD_DIR/cli/kelpo-cli), BASELINE_NOTE (what the baseline is), KEEP=1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BUILD=${1:-${BUILD_DIR:-$BENCH_ROOT/build}}
SIZES=${SIZES:-"100 1000"}
WARMUP=${WARMUP:-1}
SEED=${SEED:-1}
PAIR_OPTS=()
BENCH_DIR=${DISK_DIR:-/var/tmp}
KELPO_CLI=${KELPO_CLI:-$BUILD/cli/kelpo-cli}
[ -n "${BASELINE_KELPO_CLI:-}" ] || die "set BASELINE_KELPO_CLI to the kelpo-cli to compare with"

make_scratch
[ "$(df --output=fstype "$WORK" | tail -n 1)" != tmpfs ] ||
    die "the scratch folder $WORK is on tmpfs, where syncing costs nothing (DISK_DIR)"
command -v "$HYPERFINE" >/dev/null 2>&1 || die "hyperfine is not installed"
for tool in KELPO_CLI BASELINE_KELPO_CLI; do
    [ -x "${!tool}" ] || die "no kelpo-cli at ${!tool}"
done
# Copies, so that a rebuild during the run changes nothing that is timed.
cp "$KELPO_CLI" "$WORK/kelpo-cli"
cp "$BASELINE_KELPO_CLI" "$WORK/baseline-kelpo-cli"

echo "# Durability on disk: kelpo-cli against ${BASELINE_NOTE:-$BASELINE_KELPO_CLI}"
echo
machine_description
echo
echo "| size | output | this build | baseline | ratio |"
echo "|---|---|---|---|---|"
for size in $SIZES; do
    dir=$WORK/$size
    generate_pair "$size" "$dir"
    "$WORK/kelpo-cli" encode "$seed" "$figure" -o "$dir/existing.pcf"
    out=$dir/out.pcf
    # Each timed run starts with nothing waiting to be written, so that it pays for its own
    # output only.
    new=$(q sh -c "rm -f $(q "$out") && sync")
    replace=$(q sh -c "cp -f $(q "$dir/existing.pcf") $(q "$out") && sync")
    runs=$(runs_for "$size")
    "$HYPERFINE" -N --style basic --warmup "$WARMUP" --runs "$runs" \
        --export-json "$dir/times.json" \
        --prepare "$new" -n "this new" "$(q "$WORK/kelpo-cli" encode "$seed" "$figure" -o "$out" -f)" \
        --prepare "$new" -n "baseline new" "$(q "$WORK/baseline-kelpo-cli" encode "$seed" "$figure" -o "$out" -f)" \
        --prepare "$replace" -n "this replace" "$(q "$WORK/kelpo-cli" encode "$seed" "$figure" -o "$out" -f)" \
        --prepare "$replace" -n "baseline replace" "$(q "$WORK/baseline-kelpo-cli" encode "$seed" "$figure" -o "$out" -f)" \
        >&2
    "$PYTHON" - "$dir/times.json" "$size" <<'EOF'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
for output in ("new", "replace"):
    this, base = results["this " + output], results["baseline " + output]
    print(f"| {sys.argv[2]} MB | {output} | {this:.3f} s | {base:.3f} s | {this / base:.2f} |")
EOF
    rm -rf "$dir"
done
