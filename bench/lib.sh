# shellcheck shell=bash
# Shared by run_engine.sh and run_peers.sh (sourced, not run).

BENCH_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BENCH_ROOT=$(dirname "$BENCH_HERE")
PYTHON=${PYTHON:-python3}
command -v "$PYTHON" >/dev/null 2>&1 || PYTHON=/usr/bin/python3
TIME_BIN=${TIME_BIN:-/usr/bin/time}
HYPERFINE=${HYPERFINE:-hyperfine}

say() { printf '%s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }

# A command line for hyperfine -N (which splits it like a shell would).
q() { local out="" a; for a in "$@"; do out+="$(printf '%q' "$a") "; done; printf '%s' "${out% }"; }

# Creates the scratch folder WORK (under $BENCH_DIR, else /dev/shm, else /tmp; with COLD=1
# under $BENCH_DIR, else /var/tmp, as tmpfs keeps its files in the page cache) and removes it on
# exit unless KEEP=1 (with the folders in CLEAN_ALSO, whose names have no spaces).
make_scratch() {
    local base=${BENCH_DIR:-}
    if [ -z "$base" ] && [ "${COLD:-0}" = 1 ]; then
        base=/var/tmp
    elif [ -z "$base" ]; then
        if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; else base=${TMPDIR:-/tmp}; fi
    fi
    mkdir -p "$base"
    WORK=$(mktemp -d "$base/kelpo-bench.XXXXXX")
    if [ "${KEEP:-0}" = 1 ]; then
        say "scratch folder kept: $WORK"
    else
        trap 'rm -rf "$WORK" ${CLEAN_ALSO:-}' EXIT
        trap 'rm -rf "$WORK" ${CLEAN_ALSO:-}; exit 130' INT TERM
    fi
}

# Whether this process may drop the page cache (root, and a /proc that lets it).
can_drop_caches() { [ -w /proc/sys/vm/drop_caches ] && sync && echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; }

# With COLD=1: fails unless the page cache can be dropped and WORK lies outside tmpfs.
check_cold() {
    [ "${COLD:-0}" = 1 ] || return 0
    can_drop_caches || die "COLD=1 needs to write /proc/sys/vm/drop_caches (run as root)"
    [ "$(df --output=fstype "$WORK" | tail -n 1)" != tmpfs ] ||
        die "COLD=1 needs a scratch folder on a disk: tmpfs files stay in memory (BENCH_DIR)"
}

# prepare_command OUTPUT: hyperfine's --prepare for a command that writes OUTPUT ("-": none).
# It removes OUTPUT; with COLD=1 (or COLD=1 as a second argument) it then writes every dirty page
# back and drops the page cache, so that the command reads its inputs from the disk.
prepare_command() {
    local remove=true
    [ "$1" != - ] && remove=$(q rm -f "$1")
    if [ "${2:-${COLD:-0}}" = 1 ]; then
        q sh -c "$remove && sync && echo 3 >/proc/sys/vm/drop_caches"
    else
        printf '%s' "$remove"
    fi
}

# Timed runs per size unless RUNS is set.
runs_for() {
    if [ -n "${RUNS:-}" ]; then echo "$RUNS"; return; fi
    local mb=${1%.*}
    if [ "${mb:-0}" -ge 1000 ]; then echo 3
    elif [ "${mb:-0}" -ge 100 ]; then echo 5
    elif [ "${mb:-0}" -ge 10 ]; then echo 10
    else echo 20; fi
}

# Makes the seed/figure pair of SIZE MB in DIR; sets seed and figure to their paths.
generate_pair() {
    say "== $1 MB: generating the pair"
    "$PYTHON" "$BENCH_HERE/make_pair.py" "$1" "$2" --seed "$SEED" -q ${PAIR_OPTS[@]+"${PAIR_OPTS[@]}"}
    seed=$2/seed.obj
    figure=$2/figure.obj
}

file_size() { stat -c %s "$1"; }
max_of() { if [ "$1" -gt "$2" ]; then echo "$1"; else echo "$2"; fi; }

# peak_rss OUTPUT CMD...: removes OUTPUT, runs CMD once under /usr/bin/time -v and prints its
# maximum resident set size in KiB ("failed" when CMD fails). OUTPUT is left in place.
peak_rss() {
    local output=$1; shift
    rm -f "$output"
    if "$TIME_BIN" -v -o "$WORK/time-v.txt" "$@" >/dev/null 2>"$WORK/time-err.txt"; then
        sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$WORK/time-v.txt"
    else
        say "failed: $* ($(head -c 300 "$WORK/time-err.txt"))"
        echo failed
    fi
}

# Resolves BUILD (argument, else $BUILD_DIR, else build/) and builds the given targets there.
# A folder without a CMake cache is configured first as a Release build with -O2 (and no UI).
# NO_BUILD=1 skips building. Returns non-zero when the build fails.
build_targets() {
    BUILD=${BUILD:-${BUILD_DIR:-$BENCH_ROOT/build}}
    case $BUILD in /*) ;; *) BUILD=$PWD/$BUILD ;; esac
    [ "${NO_BUILD:-0}" = 1 ] && return 0
    if [ ! -f "$BUILD/CMakeCache.txt" ]; then
        say "configuring $BUILD (Release, -O2)"
        cmake -S "$BENCH_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DKELPO_BUILD_UI=OFF >"$WORK/configure.log" 2>&1 ||
            { say "cmake configure of $BUILD failed:"; tail -n 15 "$WORK/configure.log" >&2; return 1; }
    fi
    cmake --build "$BUILD" --target "$@" >"$WORK/build.log" 2>&1 ||
        { say "building $* in $BUILD failed:"; tail -n 15 "$WORK/build.log" >&2; return 1; }
}

# build_description [DIR]: the build type and flags of DIR (default $BUILD).
build_description() {
    local dir=${1:-$BUILD} cache type flags
    cache=$dir/CMakeCache.txt
    if [ -f "$cache" ]; then
        type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
        flags=$(sed -n "s/^CMAKE_CXX_FLAGS_${type^^}:[A-Z]*=//p" "$cache")
        echo "build $dir: ${type:-no build type} (${flags:-no flags}), $(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")"
        case $type in Release|RelWithDebInfo) ;; *) say "warning: $dir is not a Release build" ;; esac
    else
        echo "build: prebuilt binaries"
    fi
}

machine_description() {
    local model cores ram fs
    model=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -n 1)
    cores=$(nproc 2>/dev/null)
    ram=$(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
    fs=$(df -hT "$WORK" 2>/dev/null | awk 'NR == 2 { print $2 " (" $1 ", " $3 " total, " $5 " free)" }')
    echo "CPU: ${model:-unknown}, $cores cores online; RAM: $ram; kernel $(uname -r)"
    echo "data and outputs on $WORK: $fs"
    echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
}
