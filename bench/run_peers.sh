#!/usr/bin/env bash
# kelpo-cli against the reference loop, I/O references (cmp, cp) and other difference tools
# (xdelta3, bsdiff, zstd --patch-from), side by side at 1, 10, 100 and 1000 MB; writes
# bench/RESULTS.md.
#
#     bench/run_peers.sh [BUILD_DIR]         (default: $BUILD_DIR, else build/)
#
# Environment: SIZES (default "1 10 100 1000"), RUNS (timed runs; default 20/10/5/3 by
# size), WARMUP (default 1), SEED, PAIR_FLAGS (extra make_pair.py options, e.g. --aligned),
# KELPO_CLI (default BUILD_DIR/cli/kelpo-cli; skipped when missing), REFERENCE_LOOP,
# BSDIFF_MAX_MB (default 10), REPLACE_SIZE (size of the replace measurement, default 100),
# REPLACE_DIR (a folder on disk for it, default /var/tmp), COLD_SIZE (size of the measurement
# with the page cache dropped before every run, default the largest of SIZES; 0 skips it),
# COLD_DIR (a folder on disk for it, default /var/tmp), BASELINE_KELPO_CLI (a kelpo-cli of
# another build, e.g. of main, timed beside this one; BASELINE_NOTE says what it is),
# RESULTS (default bench/RESULTS.md),
# BENCH_DIR (scratch base; default /dev/shm), KEEP=1, NO_BUILD=1.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

BUILD=${1:-${BUILD_DIR:-$BENCH_ROOT/build}}
case $BUILD in /*) ;; *) BUILD=$PWD/$BUILD ;; esac
SIZES=${SIZES:-"1 10 100 1000"}
WARMUP=${WARMUP:-1}
SEED=${SEED:-1}
read -r -a PAIR_OPTS <<<"${PAIR_FLAGS:-}"
KELPO_CLI=${KELPO_CLI:-$BUILD/cli/kelpo-cli}
BSDIFF_MAX_MB=${BSDIFF_MAX_MB:-10}
REPLACE_DIR=${REPLACE_DIR:-/var/tmp}
RESULTS=${RESULTS:-$BENCH_HERE/RESULTS.md}
# zstd: --patch-from reads the whole seed as its dictionary; above 128 MiB the decoder
# refuses the frame without a window that large (--long=31 or --memory=), and the encoder
# switches long mode on by itself. The same flags on both sides at every size.
ZSTD_FLAGS=${ZSTD_FLAGS:---long=31}
read -r -a ZSTD_OPTS <<<"$ZSTD_FLAGS"
COLD_SIZE=${COLD_SIZE:-${SIZES##* }}
COLD_DIR=${COLD_DIR:-/var/tmp}
if [ -z "${REPLACE_SIZE:-}" ]; then
    REPLACE_SIZE=100
    case " $SIZES " in *" 100 "*) ;; *) REPLACE_SIZE=${SIZES##* } ;; esac
fi

make_scratch
for tool in "$HYPERFINE" xdelta3 bsdiff bspatch zstd gzip cmp; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is not installed"
done

have_kelpo=0
if [ -x "$KELPO_CLI" ]; then
    have_kelpo=1
    KELPO_BUILD=$(cd "$(dirname "$KELPO_CLI")/.." && pwd)
    KELPO_ORIGIN=$KELPO_CLI
    cp "$KELPO_CLI" "$WORK/kelpo-cli" # a rebuild during the run does not change what is timed
    KELPO_CLI=$WORK/kelpo-cli
else
    say "kelpo-cli not found at $KELPO_CLI: its rows are skipped (ratios are then to reference_loop)"
fi
if [ -n "${BASELINE_KELPO_CLI:-}" ]; then
    [ -x "$BASELINE_KELPO_CLI" ] || die "no kelpo-cli at $BASELINE_KELPO_CLI"
    BASELINE_NOTE=${BASELINE_NOTE:-$BASELINE_KELPO_CLI}
    cp "$BASELINE_KELPO_CLI" "$WORK/baseline-kelpo-cli"
    BASELINE_KELPO_CLI=$WORK/baseline-kelpo-cli
fi
if [ -z "${REFERENCE_LOOP:-}" ]; then
    REFERENCE_LOOP=$BUILD/bench/reference_loop
    build_targets reference_loop || true
    if [ ! -x "$REFERENCE_LOOP" ]; then
        REFERENCE_LOOP=$WORK/reference_loop
        say "building reference_loop with g++ -O2 into the scratch folder"
        g++ -O2 -std=c++20 -o "$REFERENCE_LOOP" "$BENCH_HERE/reference_loop.cpp"
    fi
fi

ROWS=$WORK/rows.tsv
SIZE_ROWS=$WORK/sizes.tsv
REPLACE_ROWS=$WORK/replace.tsv
COLD_ROWS=$WORK/cold.tsv
cold_status="not measured (COLD_SIZE=$COLD_SIZE is none of the SIZES)"
: >"$COLD_ROWS"
: >"$ROWS"
: >"$SIZE_ROWS"
: >"$REPLACE_ROWS"
status=0
if [ $have_kelpo = 1 ]; then enc_base="kelpo-cli encode"; dec_base="kelpo-cli decode"
else enc_base="reference_loop encode"; dec_base="reference_loop decode"; fi

# check NAME REBUILT FIGURE: a note saying whether a tool rebuilt the figure exactly.
# (A mismatch sets the exit status at the end, from the notes.)
check() {
    if cmp -s "$2" "$3"; then echo "rebuilds the figure"; else echo "MISMATCH: $1 output differs"; fi
}

# add NAME BASELINE OUTPUT NOTE CMD...: one command of the side-by-side run.
add() { names+=("$1"); bases+=("$2"); outs+=("$3"); notes+=("$4"); shift 4; cmds+=("$(q "$@")"); }

# add_baseline SEED FIGURE PCF DIR: the baseline kelpo-cli's encode and decode, when there is one.
add_baseline() {
    [ -n "${BASELINE_KELPO_CLI:-}" ] || return 0
    add "baseline kelpo-cli encode" "$enc_base" "$4/o-base.pcf" "$BASELINE_NOTE" \
        "$BASELINE_KELPO_CLI" encode "$1" "$2" -o "$4/o-base.pcf"
    add "baseline kelpo-cli decode" "$dec_base" "$4/o-base.obj" "$BASELINE_NOTE" \
        "$BASELINE_KELPO_CLI" decode "$1" "$3" -o "$4/o-base.obj"
}

# Measures the replacing of an existing output by kelpo-cli at one place (a folder).
measure_replace() {
    local key=$1 label=$2 place=$3 seed=$4 figure=$5 pcf=$6 bytes=$7 json
    json=$WORK/replace-$key.json
    cp "$pcf" "$place/existing.pcf"
    sync
    "$HYPERFINE" -N --style basic --warmup "$WARMUP" --runs "$(runs_for "$REPLACE_SIZE")" \
        --export-json "$json" --cleanup "$(q rm -f "$place/new.pcf")" \
        --prepare "$(q rm -f "$place/new.pcf")" -n "encode to a new output ($label)" \
        "$(q "$KELPO_CLI" encode "$seed" "$figure" -o "$place/new.pcf")" \
        --prepare "true" -n "encode -f onto an existing output ($label)" \
        "$(q "$KELPO_CLI" encode "$seed" "$figure" -o "$place/existing.pcf" -f)" >&2
    printf '%s\t%s\t%s\t%s\t%s\t-\t-\t%s\n' "$REPLACE_SIZE" "$bytes" "$json" \
        "encode to a new output ($label)" "encode to a new output ($label)" - >>"$REPLACE_ROWS"
    printf '%s\t%s\t%s\t%s\t%s\t-\t-\t%s\n' "$REPLACE_SIZE" "$bytes" "$json" \
        "encode -f onto an existing output ($label)" "encode to a new output ($label)" - >>"$REPLACE_ROWS"
    rm -f "$place/existing.pcf" "$place/new.pcf"
}

# Measures at one size, with the files on a disk, what a run costs when nothing of its inputs is
# in the page cache: every dirty page is written back and the cache dropped before each run.
measure_cold() {
    local size=$1 dir=$2 bytes=$3 cdir json i
    if ! can_drop_caches; then
        cold_status="not measured: /proc/sys/vm/drop_caches cannot be written here"
        return 0
    fi
    if ! [ -d "$COLD_DIR" ] || ! [ -w "$COLD_DIR" ]; then
        cold_status="not measured: no folder $COLD_DIR to write to"
        return 0
    fi
    cdir=$(mktemp -d "$COLD_DIR/kelpo-cold.XXXXXX")
    CLEAN_ALSO="${CLEAN_ALSO:-} $cdir"
    cp "$seed" "$figure" "$dir/seed.copy" "$dir/ref.diff" "$cdir/"
    [ $have_kelpo = 1 ] && cp "$dir/setup.pcf" "$cdir/"
    cold_status="$size MB, files on $(df --output=fstype "$cdir" | tail -n 1) $COLD_DIR"
    local s=$cdir/seed.obj f=$cdir/figure.obj
    names=() cmds=() outs=() bases=() notes=()
    if [ $have_kelpo = 1 ]; then
        add "kelpo-cli encode" "$enc_base" "$cdir/o-kelpo.pcf" "-" "$KELPO_CLI" encode "$s" "$f" -o "$cdir/o-kelpo.pcf"
        add "kelpo-cli decode" "$dec_base" "$cdir/o-kelpo.obj" "-" "$KELPO_CLI" decode "$s" "$cdir/setup.pcf" -o "$cdir/o-kelpo.obj"
        add_baseline "$s" "$f" "$cdir/setup.pcf" "$cdir"
    fi
    add "reference_loop encode" "$enc_base" "$cdir/o-ref.diff" "no header" "$REFERENCE_LOOP" "$s" "$f" "$cdir/o-ref.diff"
    add "reference_loop decode" "$dec_base" "$cdir/o-ref.obj" "-" "$REFERENCE_LOOP" "$s" "$cdir/ref.diff" "$cdir/o-ref.obj"
    add "cmp seed copy" "$enc_base" "-" "reads the seed and an equal copy" cmp "$s" "$cdir/seed.copy"
    add "cp figure" "$enc_base" "$cdir/o-cp" "reads and writes the figure" cp "$f" "$cdir/o-cp"
    json=$WORK/cold.json
    hf=("$HYPERFINE" -N --style basic --warmup "$WARMUP" --runs "$(runs_for "$size")" --export-json "$json")
    for i in "${!names[@]}"; do
        hf+=(--prepare "$(prepare_command "${outs[$i]}" 1)" -n "${names[$i]}" "${cmds[$i]}")
    done
    "${hf[@]}" >&2
    for i in "${!names[@]}"; do
        printf '%s\t%s\t%s\t%s\t%s\t-\t-\t%s\n' "$size" "$bytes" "$json" "${names[$i]}" \
            "${bases[$i]}" "${notes[$i]}" >>"$COLD_ROWS"
    done
    rm -rf "$cdir"
}

for size in $SIZES; do
    dir=$WORK/$size
    generate_pair "$size" "$dir"
    cp "$seed" "$dir/seed.copy" # cmp reads two whole files only when they are equal
    cat "$seed" "$figure" "$dir/seed.copy" >/dev/null # warm the page cache
    fig_bytes=$(file_size "$figure")
    bytes=$(max_of "$(file_size "$seed")" "$fig_bytes")
    use_bsdiff=0
    awk -v s="$size" -v m="$BSDIFF_MAX_MB" 'BEGIN { exit !(s <= m) }' && use_bsdiff=1

    # Setup: the inputs of the decode runs, each checked once.
    say "== $size MB: setup outputs and checks"
    names=() cmds=() outs=() bases=() notes=()
    "$REFERENCE_LOOP" "$seed" "$figure" "$dir/ref.diff"
    "$REFERENCE_LOOP" "$seed" "$dir/ref.diff" "$dir/check"
    note=$(cmp -s -n "$fig_bytes" "$dir/check" "$figure" && echo "rebuilds the figure (padded with 13 to the seed's length)" || echo "MISMATCH: reference_loop output differs")
    if [ $have_kelpo = 1 ]; then
        "$KELPO_CLI" encode "$seed" "$figure" -o "$dir/setup.pcf" -f
        rm -f "$dir/check"
        "$KELPO_CLI" decode "$seed" "$dir/setup.pcf" -o "$dir/check" -f
        add "kelpo-cli encode" "$enc_base" "$dir/o-kelpo.pcf" "-" "$KELPO_CLI" encode "$seed" "$figure" -o "$dir/o-kelpo.pcf"
        add "kelpo-cli decode" "$dec_base" "$dir/o-kelpo.obj" "$(check kelpo-cli "$dir/check" "$figure")" \
            "$KELPO_CLI" decode "$seed" "$dir/setup.pcf" -o "$dir/o-kelpo.obj"
        add_baseline "$seed" "$figure" "$dir/setup.pcf" "$dir"
    fi
    add "reference_loop encode" "$enc_base" "$dir/o-ref.diff" "no header" "$REFERENCE_LOOP" "$seed" "$figure" "$dir/o-ref.diff"
    add "reference_loop decode" "$dec_base" "$dir/o-ref.obj" "$note" "$REFERENCE_LOOP" "$seed" "$dir/ref.diff" "$dir/o-ref.obj"
    add "cmp seed copy" "$enc_base" "-" "reads the seed and an equal copy" cmp "$seed" "$dir/seed.copy"
    add "cp figure" "$enc_base" "$dir/o-cp" "reads and writes the figure" cp "$figure" "$dir/o-cp"
    xdelta3 -e -s "$seed" "$figure" "$dir/setup.xd"
    rm -f "$dir/check"; xdelta3 -d -s "$seed" "$dir/setup.xd" "$dir/check"
    add "xdelta3 encode" "$enc_base" "$dir/o-x.xd" "-" xdelta3 -e -s "$seed" "$figure" "$dir/o-x.xd"
    add "xdelta3 decode" "$dec_base" "$dir/o-x.obj" "$(check xdelta3 "$dir/check" "$figure")" \
        xdelta3 -d -s "$seed" "$dir/setup.xd" "$dir/o-x.obj"
    if [ $use_bsdiff = 1 ]; then
        bsdiff "$seed" "$figure" "$dir/setup.bs"
        rm -f "$dir/check"; bspatch "$seed" "$dir/check" "$dir/setup.bs"
        add "bsdiff" "$enc_base" "$dir/o-b.bs" "-" bsdiff "$seed" "$figure" "$dir/o-b.bs"
        add "bspatch" "$dec_base" "$dir/o-b.obj" "$(check bspatch "$dir/check" "$figure")" \
            bspatch "$seed" "$dir/o-b.obj" "$dir/setup.bs"
    fi
    zstd -q "${ZSTD_OPTS[@]}" --patch-from="$seed" "$figure" -o "$dir/setup.zst"
    rm -f "$dir/check"; zstd -q -d "${ZSTD_OPTS[@]}" --patch-from="$seed" "$dir/setup.zst" -o "$dir/check"
    add "zstd --patch-from encode" "$enc_base" "$dir/o-z.zst" "flags $ZSTD_FLAGS" \
        zstd -q "${ZSTD_OPTS[@]}" --patch-from="$seed" "$figure" -o "$dir/o-z.zst"
    add "zstd --patch-from decode" "$dec_base" "$dir/o-z.obj" "$(check zstd "$dir/check" "$figure"), flags $ZSTD_FLAGS" \
        zstd -q -d "${ZSTD_OPTS[@]}" --patch-from="$seed" "$dir/setup.zst" -o "$dir/o-z.obj"
    rm -f "$dir/check"

    runs=$(runs_for "$size")
    say "== $size MB: hyperfine, $runs runs each"
    hf=("$HYPERFINE" -N --style basic --warmup "$WARMUP" --runs "$runs" --export-json "$dir/hyperfine.json")
    all_outs=()
    for o in "${outs[@]}"; do [ "$o" != - ] && all_outs+=("$o"); done
    hf+=(--cleanup "$(q rm -f "${all_outs[@]}")")
    for i in "${!names[@]}"; do
        if [ "${outs[$i]}" = - ]; then hf+=(--prepare true); else hf+=(--prepare "$(q rm -f "${outs[$i]}")"); fi
        hf+=(-n "${names[$i]}" "${cmds[$i]}")
    done
    "${hf[@]}" >&2

    say "== $size MB: peak memory and output sizes"
    for i in "${!names[@]}"; do
        out=${outs[$i]}
        eval "set -- ${cmds[$i]}"
        rss=$(peak_rss "${out/#-/$WORK/none}" "$@")
        out_bytes=-
        [ "$out" != - ] && [ -f "$out" ] && out_bytes=$(file_size "$out")
        [ "$out" != - ] && rm -f "$out"
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$bytes" "$dir/hyperfine.json" "${names[$i]}" \
            "${bases[$i]}" "$rss" "$out_bytes" "${notes[$i]}" >>"$ROWS"
    done

    say "== $size MB: compressed difference file"
    if [ $have_kelpo = 1 ]; then pcf=$dir/setup.pcf; pcf_label=".pcf"; else pcf=$dir/ref.diff; pcf_label="reference_loop body (no header)"; fi
    t0=$(date +%s.%N); gz=$(gzip -9 -c "$pcf" | wc -c); t1=$(date +%s.%N)
    zs=$(zstd -19 -T0 -q -c "$pcf" | wc -c); t2=$(date +%s.%N)
    bs=-; [ $use_bsdiff = 1 ] && bs=$(file_size "$dir/setup.bs")
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$fig_bytes" "$pcf_label" "$(file_size "$pcf")" \
        "$gz" "$zs" "$(file_size "$dir/setup.xd")" "$bs" "$(file_size "$dir/setup.zst")" \
        "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')" \
        "$(awk -v a="$t1" -v b="$t2" 'BEGIN { printf "%.1f", b - a }')" >>"$SIZE_ROWS"

    if [ $have_kelpo = 1 ] && [ "$size" = "$REPLACE_SIZE" ]; then
        say "== $size MB: replacing an existing output"
        measure_replace tmpfs "tmpfs scratch" "$dir" "$seed" "$figure" "$dir/setup.pcf" "$bytes"
        if [ -d "$REPLACE_DIR" ] && [ -w "$REPLACE_DIR" ]; then
            rdir=$(mktemp -d "$REPLACE_DIR/kelpo-replace.XXXXXX")
            CLEAN_ALSO=$rdir
            measure_replace disk "disk $(df -T "$rdir" | awk 'NR == 2 { print $2 }') $REPLACE_DIR" "$rdir" "$seed" "$figure" "$dir/setup.pcf" "$bytes" ||
                status=1
            rm -rf "$rdir"
        fi
    fi
    if [ "$size" = "$COLD_SIZE" ]; then
        say "== $size MB: page cache dropped before every run"
        measure_cold "$size" "$dir" "$bytes"
    fi
    rm -f "$dir"/*.obj "$dir"/*.copy "$dir"/setup.* "$dir"/ref.diff
done

grep -q MISMATCH "$ROWS" && status=1

# ---- the report ------------------------------------------------------------------------
ratio_to=$([ $have_kelpo = 1 ] && echo "kelpo-cli" || echo "reference_loop (kelpo-cli was not found)")
{
    echo "# Benchmark results: kelpo-cli and peers"
    echo
    echo "Made by \`bench/run_peers.sh\` (sizes: $SIZES MB; generated pairs, \`make_pair.py --seed $SEED${PAIR_FLAGS:+ $PAIR_FLAGS}\`)."
    echo
    machine_description | sed 's/^/- /'
    if [ $have_kelpo = 1 ]; then
        echo "- kelpo-cli: $KELPO_ORIGIN ($(build_description "$KELPO_BUILD" | sed 's/^build [^:]*: //'))"
    fi
    case $REFERENCE_LOOP in
    "$BUILD"/*) echo "- reference_loop: $REFERENCE_LOOP ($(build_description "$BUILD" | sed 's/^build [^:]*: //'))" ;;
    *) echo "- reference_loop: built with g++ -O2 -std=c++20" ;;
    esac
    echo "- tools: $("$HYPERFINE" --version), $(xdelta3 -V 2>&1 | head -n 1 | cut -d, -f1), $(zstd -V | sed 's/^\*\*\* //; s/ \*\*\*$//; s/, by .*//'), $(gzip --version | head -n 1)"
    [ $have_kelpo = 1 ] || echo "- **kelpo-cli was not found at \`$KELPO_CLI\`: its rows are missing.**"
    [ -n "${BASELINE_KELPO_CLI:-}" ] && echo "- baseline kelpo-cli (rows \"baseline kelpo-cli\", timed in the same runs): $BASELINE_NOTE"
    echo
    echo "## Time, memory, output"
    echo
    echo "Median wall time of hyperfine runs (--warmup $WARMUP; every run writes a new output). MB/s ="
    echo "max(seed, figure) bytes / 10^6 / median. Ratio = median / median of $ratio_to in the"
    echo "same direction (encode-like rows, cmp and cp against encode; decode-like rows against"
    echo "decode). Peak RSS from one run under /usr/bin/time -v. bsdiff/bspatch run only up to"
    echo "$BSDIFF_MAX_MB MB (BSDIFF_MAX_MB): bsdiff needs about 9x the seed in memory and takes over a minute"
    echo "at 100 MB (78 s and 880 MB peak RSS for one run when this script was written)."
    echo "zstd runs with \`$ZSTD_FLAGS\` on both sides (above 128 MiB its decoder needs it)."
    echo
    "$PYTHON" "$BENCH_HERE/summarize.py" "$ROWS" --markdown
    echo
    echo "## Difference sizes"
    echo
    echo "Bytes of the difference file, the same after \`gzip -9\` and \`zstd -19 -T0\` (with the seconds those took),"
    echo "beside the peers' patches."
    echo
    "$PYTHON" "$BENCH_HERE/summarize.py" --sizes "$SIZE_ROWS"
    echo
    echo "## Cold: inputs read from the disk"
    echo
    if [ -s "$COLD_ROWS" ]; then
        echo "The same commands with the page cache written back and dropped before every run"
        echo "(sync; echo 3 > /proc/sys/vm/drop_caches, outside the timing): $cold_status."
        echo "The disk may be a virtual one that the host caches. Ratio = median / median of"
        echo "$ratio_to in the same direction."
        echo
        "$PYTHON" "$BENCH_HERE/summarize.py" "$COLD_ROWS" --markdown
    else
        echo "${cold_status^}."
    fi
    echo
    echo "## Replacing an existing output"
    echo
    if [ -s "$REPLACE_ROWS" ]; then
        echo "kelpo-cli encode at $REPLACE_SIZE MB to a new output vs with -f onto an existing one (the tool"
        echo "fsyncs before renaming over an existing file). Inputs on the tmpfs scratch folder; the output"
        echo "in the place named in the tool column. Ratio = median / new-output median at the same place."
        echo
        "$PYTHON" "$BENCH_HERE/summarize.py" "$REPLACE_ROWS" --markdown
    else
        echo "Not measured (needs kelpo-cli, and REPLACE_SIZE=$REPLACE_SIZE among the SIZES)."
    fi
} >"$RESULTS"

echo
cat "$RESULTS"
say "written: $RESULTS"
exit "$status"
