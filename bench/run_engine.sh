#!/usr/bin/env bash
# The engine against the reference loop, side by side, at 1, 10 and 100 MB.
#
#     bench/run_engine.sh [BUILD_DIR]        (default: $BUILD_DIR, else build/)
#
# Environment: SIZES (default "1 10 100"), RUNS (timed runs; default 20/10/5 by size),
# WARMUP (default 1), SEED (generator seed, default 1), PAIR_FLAGS (extra make_pair.py
# options, e.g. --aligned), BENCH_DIR (scratch base; default /dev/shm), KEEP=1 (keep the
# scratch folder), NO_BUILD=1, ENGINE_BENCH / REFERENCE_LOOP (use these binaries),
# BASELINE_ENGINE_BENCH (an engine_bench of another build, e.g. of main, timed in the same run),
# COLD=1 (drop the page cache before every run; needs root and a scratch base on a disk,
# default /var/tmp).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BUILD=${1:-${BUILD_DIR:-$BENCH_ROOT/build}}
SIZES=${SIZES:-"1 10 100"}
WARMUP=${WARMUP:-1}
SEED=${SEED:-1}
read -r -a PAIR_OPTS <<<"${PAIR_FLAGS:-}"

make_scratch
check_cold
if [ -z "${ENGINE_BENCH:-}" ] || [ -z "${REFERENCE_LOOP:-}" ]; then
    build_targets engine_bench reference_loop ||
        die "could not build engine_bench and reference_loop (is add_subdirectory(bench) in the top-level CMakeLists.txt?)"
fi
ENGINE_BENCH=${ENGINE_BENCH:-$BUILD/bench/engine_bench}
REFERENCE_LOOP=${REFERENCE_LOOP:-$BUILD/bench/reference_loop}
[ -x "$ENGINE_BENCH" ] || die "no engine_bench at $ENGINE_BENCH"
[ -x "$REFERENCE_LOOP" ] || die "no reference_loop at $REFERENCE_LOOP"
if [ -n "${BASELINE_ENGINE_BENCH:-}" ]; then
    [ -x "$BASELINE_ENGINE_BENCH" ] || die "no engine_bench at $BASELINE_ENGINE_BENCH"
    BASELINE_ORIGIN=$BASELINE_ENGINE_BENCH
    cp "$BASELINE_ENGINE_BENCH" "$WORK/baseline_engine_bench" # a rebuild meanwhile changes nothing
    BASELINE_ENGINE_BENCH=$WORK/baseline_engine_bench
fi

ROWS=$WORK/rows.tsv
BASE_ROWS=$WORK/baseline-rows.tsv
: >"$ROWS"
: >"$BASE_ROWS"
status=0
for size in $SIZES; do
    dir=$WORK/$size
    generate_pair "$size" "$dir"
    cat "$seed" "$figure" >/dev/null # warm the page cache (COLD=1 drops it before each run)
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

    # The timed commands: name, output, command words (run once more for the peak RSS).
    names=() outs=() cmds=()
    add() { names+=("$1"); outs+=("$2"); shift 2; cmds+=("$(q "$@")"); }
    add "engine encode" "$dir/o-eng-enc" "$ENGINE_BENCH" encode "$seed" "$figure" "$dir/o-eng-enc"
    add "reference_loop encode" "$dir/o-ref-enc" "$REFERENCE_LOOP" "$seed" "$figure" "$dir/o-ref-enc"
    add "engine decode" "$dir/o-eng-dec" "$ENGINE_BENCH" decode "$seed" "$dir/engine.pcf" "$dir/o-eng-dec"
    add "reference_loop decode" "$dir/o-ref-dec" "$REFERENCE_LOOP" "$seed" "$dir/ref.diff" "$dir/o-ref-dec"
    if [ -n "${BASELINE_ENGINE_BENCH:-}" ]; then
        add "baseline encode" "$dir/o-base-enc" "$BASELINE_ENGINE_BENCH" encode "$seed" "$figure" "$dir/o-base-enc"
        add "baseline decode" "$dir/o-base-dec" "$BASELINE_ENGINE_BENCH" decode "$seed" "$dir/engine.pcf" "$dir/o-base-dec"
    fi

    runs=$(runs_for "$size")
    say "== $size MB: hyperfine, $runs runs each$([ "${COLD:-0}" = 1 ] && echo ", page cache dropped before each")"
    hf=("$HYPERFINE" -N --style basic --warmup "$WARMUP" --runs "$runs"
        --export-json "$dir/hyperfine.json" --cleanup "$(q rm -f "${outs[@]}")")
    for i in "${!names[@]}"; do
        hf+=(--prepare "$(prepare_command "${outs[$i]}")" -n "${names[$i]}" "${cmds[$i]}")
    done
    "${hf[@]}" >&2

    say "== $size MB: peak memory"
    json=$dir/hyperfine.json
    for i in "${!names[@]}"; do
        eval "set -- ${cmds[$i]}"
        rss=$(peak_rss "${outs[$i]}" "$@")
        out_bytes=$( [ -f "${outs[$i]}" ] && file_size "${outs[$i]}" || echo -)
        case ${names[$i]} in
        *encode) base="reference_loop encode" ;;
        *) base="reference_loop decode" ;;
        esac
        case ${names[$i]} in
        "engine encode") note=$note_enc ;;
        "engine decode") note=$note_dec ;;
        *) note=- ;;
        esac
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$bytes" "$json" "${names[$i]}" "$base" \
            "$rss" "$out_bytes" "$note" >>"$ROWS"
        if [ -n "${BASELINE_ENGINE_BENCH:-}" ] && [[ ${names[$i]} == baseline* ]]; then
            printf '%s\t%s\t%s\t%s\t%s\t-\t-\t%s\n' "$size" "$bytes" "$json" \
                "engine ${names[$i]#baseline }" "${names[$i]}" "ratio to the baseline" >>"$BASE_ROWS"
        fi
    done
    rm -rf "$dir"/*.obj "$dir"/*.pcf "$dir"/*.diff "$dir"/o-*
done

echo
echo "Engine vs reference loop (median of hyperfine runs; MB/s = max(seed, figure) bytes / 10^6 / median;"
echo "ratio = median / reference_loop median in the same direction; peak RSS from /usr/bin/time -v)"
[ "${COLD:-0}" = 1 ] && echo "page cache dropped before every timed run (COLD=1)"
machine_description
build_description "$BUILD"
echo
"$PYTHON" "$BENCH_HERE/summarize.py" "$ROWS"
if [ -s "$BASE_ROWS" ]; then
    echo
    echo "Engine vs baseline $BASELINE_ORIGIN, in the same run: ratio = engine median / baseline median"
    echo
    "$PYTHON" "$BENCH_HERE/summarize.py" "$BASE_ROWS"
fi
if [ -n "${KEEP_JSON:-}" ]; then
    mkdir -p "$KEEP_JSON"
    for size in $SIZES; do cp "$WORK/$size/hyperfine.json" "$KEEP_JSON/engine-$size.json"; done
    cp "$ROWS" "$KEEP_JSON/engine-rows.tsv"
fi
exit "$status"
