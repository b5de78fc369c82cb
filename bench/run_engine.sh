#!/usr/bin/env bash
# The engine against the reference loop, side by side, at 1, 10 and 100 MB.
#
#     bench/run_engine.sh [BUILD_DIR]        (default: $BUILD_DIR, else build/)
#
# Environment: SIZES (default "1 10 100"), RUNS (timed runs; default 20/10/5 by size),
# WARMUP (default 1), SEED (generator seed, default 1), PAIR_FLAGS (extra make_pair.py
# options, e.g. --aligned), BENCH_DIR (scratch base; default /dev/shm), KEEP=1 (keep the
# scratch folder), NO_BUILD=1, ENGINE_BENCH / REFERENCE_LOOP (use these binaries).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BUILD=${1:-${BUILD_DIR:-$BENCH_ROOT/build}}
SIZES=${SIZES:-"1 10 100"}
WARMUP=${WARMUP:-1}
SEED=${SEED:-1}
read -r -a PAIR_OPTS <<<"${PAIR_FLAGS:-}"

make_scratch
if [ -z "${ENGINE_BENCH:-}" ] || [ -z "${REFERENCE_LOOP:-}" ]; then
    build_targets engine_bench reference_loop ||
        die "could not build engine_bench and reference_loop (is add_subdirectory(bench) in the top-level CMakeLists.txt?)"
fi
ENGINE_BENCH=${ENGINE_BENCH:-$BUILD/bench/engine_bench}
REFERENCE_LOOP=${REFERENCE_LOOP:-$BUILD/bench/reference_loop}
[ -x "$ENGINE_BENCH" ] || die "no engine_bench at $ENGINE_BENCH"
[ -x "$REFERENCE_LOOP" ] || die "no reference_loop at $REFERENCE_LOOP"

ROWS=$WORK/rows.tsv
: >"$ROWS"
status=0
for size in $SIZES; do
    dir=$WORK/$size
    generate_pair "$size" "$dir"
    cat "$seed" "$figure" >/dev/null # warm the page cache
    bytes=$(max_of "$(file_size "$seed")" "$(file_size "$figure")")

    # Inputs for the decode runs, and a check that both tools agree.
    note_enc=-
    note_dec=-
    "$REFERENCE_LOOP" "$seed" "$figure" "$dir/ref.diff" || die "reference_loop failed at $size MB"
    if "$ENGINE_BENCH" encode "$seed" "$figure" "$dir/engine.pcf" &&
        "$ENGINE_BENCH" decode "$seed" "$dir/engine.pcf" "$dir/check.obj"; then
        if ! cmp -s "$dir/check.obj" "$figure"; then
            note_dec="MISMATCH: decoded figure differs"; status=1
        fi
        header=$(($(file_size "$dir/engine.pcf") - bytes))
        if [ "$header" -lt 0 ] || ! cmp -s -i "$header:0" "$dir/engine.pcf" "$dir/ref.diff"; then
            note_enc="MISMATCH: body differs from the reference loop"; status=1
        else
            note_enc="body = reference loop's, header $header bytes"
        fi
        rm -f "$dir/check.obj"
    else
        die "engine_bench failed at $size MB"
    fi

    runs=$(runs_for "$size")
    outs=("$dir/o-eng-enc" "$dir/o-ref-enc" "$dir/o-eng-dec" "$dir/o-ref-dec")
    say "== $size MB: hyperfine, $runs runs each"
    "$HYPERFINE" -N --style basic --warmup "$WARMUP" --runs "$runs" \
        --export-json "$dir/hyperfine.json" --cleanup "$(q rm -f "${outs[@]}")" \
        --prepare "$(q rm -f "${outs[0]}")" -n "engine encode" \
        "$(q "$ENGINE_BENCH" encode "$seed" "$figure" "${outs[0]}")" \
        --prepare "$(q rm -f "${outs[1]}")" -n "reference_loop encode" \
        "$(q "$REFERENCE_LOOP" "$seed" "$figure" "${outs[1]}")" \
        --prepare "$(q rm -f "${outs[2]}")" -n "engine decode" \
        "$(q "$ENGINE_BENCH" decode "$seed" "$dir/engine.pcf" "${outs[2]}")" \
        --prepare "$(q rm -f "${outs[3]}")" -n "reference_loop decode" \
        "$(q "$REFERENCE_LOOP" "$seed" "$dir/ref.diff" "${outs[3]}")" >&2

    say "== $size MB: peak memory"
    rss_ee=$(peak_rss "${outs[0]}" "$ENGINE_BENCH" encode "$seed" "$figure" "${outs[0]}")
    rss_re=$(peak_rss "${outs[1]}" "$REFERENCE_LOOP" "$seed" "$figure" "${outs[1]}")
    rss_ed=$(peak_rss "${outs[2]}" "$ENGINE_BENCH" decode "$seed" "$dir/engine.pcf" "${outs[2]}")
    rss_rd=$(peak_rss "${outs[3]}" "$REFERENCE_LOOP" "$seed" "$dir/ref.diff" "${outs[3]}")
    sizes_out=()
    for o in "${outs[@]}"; do sizes_out+=("$( [ -f "$o" ] && file_size "$o" || echo -)"); done
    json=$dir/hyperfine.json
    {
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$bytes" "$json" "engine encode" "reference_loop encode" "$rss_ee" "${sizes_out[0]}" "$note_enc"
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$bytes" "$json" "reference_loop encode" "reference_loop encode" "$rss_re" "${sizes_out[1]}" "-"
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$bytes" "$json" "engine decode" "reference_loop decode" "$rss_ed" "${sizes_out[2]}" "$note_dec"
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$bytes" "$json" "reference_loop decode" "reference_loop decode" "$rss_rd" "${sizes_out[3]}" "-"
    } >>"$ROWS"
    rm -rf "$dir"/*.obj "$dir"/*.pcf "$dir"/*.diff "$dir"/o-*
done

echo
echo "Engine vs reference loop (median of hyperfine runs; MB/s = max(seed, figure) bytes / 10^6 / median;"
echo "ratio = median / reference_loop median in the same direction; peak RSS from /usr/bin/time -v)"
machine_description
build_description "$BUILD"
echo
"$PYTHON" "$BENCH_HERE/summarize.py" "$ROWS"
if [ -n "${KEEP_JSON:-}" ]; then
    mkdir -p "$KEEP_JSON"
    for size in $SIZES; do cp "$WORK/$size/hyperfine.json" "$KEEP_JSON/engine-$size.json"; done
    cp "$ROWS" "$KEEP_JSON/engine-rows.tsv"
fi
exit "$status"
