# shellcheck shell=bash
# Sourced by the fuzz scripts of this folder: builds the fuzzers in their
# own clang tree and runs one of them with its seeds.
#
# Targets (TARGET): jet_reader, old_settings, settings_values; the program
# of each is fuzz_TARGET. Exit code 77 of a script means skipped: clang or
# its libFuzzer runtime is missing.

LF_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
LF_BUILD=${LUMIDOR_FUZZ_BUILD:-$LF_ROOT/build/fuzz}
LF_FIXTURES=$LF_ROOT/../shared/fixtures/jet
LF_TARGETS=(jet_reader old_settings settings_values)
LF_SKIPPED=77

lf_known_target() {
    local t
    for t in "${LF_TARGETS[@]}"; do [ "$t" = "$1" ] && return 0; done
    echo "unknown fuzz target '$1' (one of: ${LF_TARGETS[*]})" >&2
    return 1
}

# lf_build TARGET: configures build/fuzz with clang when needed and builds the
# fuzzer and the seed writers. Returns 77 when clang or libFuzzer is missing.
# Several scripts may build at once: the tree is locked meanwhile.
lf_build() {
    local target=$1 log=$LF_BUILD.log cc cxx
    cxx=${CLANGXX:-clang++}
    cc=${CLANGC:-clang}
    if ! command -v "$cxx" >/dev/null 2>&1 || ! command -v "$cc" >/dev/null 2>&1; then
        echo "skipped: $cxx or $cc not found (Debian: clang and the libclang-rt-N-dev of its version)" >&2
        return $LF_SKIPPED
    fi
    mkdir -p "$LF_BUILD"
    (
        flock 9
        if [ ! -f "$LF_BUILD/build.ninja" ]; then
            cmake -S "$LF_ROOT" -B "$LF_BUILD" -G Ninja -DCMAKE_BUILD_TYPE= \
                -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DLUMIDOR_FUZZ=ON >"$log" 2>&1 </dev/null ||
                exit 3
        fi
        ninja -C "$LF_BUILD" -j2 "fuzz_$target" make_jet_seeds make_old_settings_seeds >>"$log" 2>&1 </dev/null
    ) 9>"$LF_BUILD.lock"
    local rc=$?
    if [ $rc -eq 3 ] && grep -q "no libFuzzer runtime\|needs clang" "$log"; then
        grep -m1 "no libFuzzer runtime\|needs clang" "$log" | sed 's/^/skipped: /' >&2
        rm -rf "$LF_BUILD"
        return $LF_SKIPPED
    fi
    if [ $rc -ne 0 ]; then
        tail -n 30 "$log" >&2
        echo "error: building fuzz_$target failed (log: $log)" >&2
        return 1
    fi
}

# lf_seeds TARGET FOLDER: writes the generated seeds of TARGET into FOLDER
# and sets LF_SEED_DIRS (folders, read only) and LF_SEED_FILES (a comma
# list of files read in place, for -seed_inputs).
lf_seeds() {
    local target=$1 folder=$2 f
    LF_SEED_DIRS=()
    LF_SEED_FILES=
    mkdir -p "$folder"
    case $target in
    jet_reader)
        "$LF_BUILD/tests/fuzz/make_jet_seeds" "$folder" "$LF_ROOT"/texts/lang/*.txt || return 1
        # Access-made files of the shared folder, read where they are:
        # memo values inline, in one row and in a chain, a definition over
        # two pages (test2V2000), encoded pages (db-enc), overflow and
        # deleted rows, many rows, compressed text.
        for f in test2V2000.mdb db-enc.mdb overflowTestV2000.mdb delTestV2000.mdb compIndexTestV2000.mdb \
            testUnicodeCompV2003.mdb; do
            if [ -f "$LF_FIXTURES/$f" ]; then
                LF_SEED_FILES+=${LF_SEED_FILES:+,}$LF_FIXTURES/$f
            fi
        done
        [ -n "$LF_SEED_FILES" ] || echo "note: $LF_FIXTURES not found; fuzzing without the Access-made seeds"
        ;;
    old_settings)
        "$LF_BUILD/tests/fuzz/make_old_settings_seeds" "$folder" || return 1
        ;;
    settings_values) ;;
    esac
    LF_SEED_DIRS+=("$folder")
    [ -d "$LF_ROOT/tests/fuzz/corpus/$target" ] && LF_SEED_DIRS+=("$LF_ROOT/tests/fuzz/corpus/$target")
    return 0
}

# Per-target libFuzzer options: the largest input (the biggest seed of the
# Jet reader is 262144 bytes; the largest SETTINGS.DAT layout 27667 bytes
# and its shaped seed one more), time and memory per input.
lf_options() {
    case $1 in
    jet_reader) echo "-max_len=270000 -timeout=30 -rss_limit_mb=2048" ;;
    old_settings) echo "-max_len=28000 -timeout=10 -rss_limit_mb=1024" ;;
    settings_values) echo "-max_len=4096 -timeout=10 -rss_limit_mb=1024" ;;
    esac
}

# lf_figures LOG: "executions cov ft" of a libFuzzer log (final statistics,
# or the last status line of a run that is still going).
lf_figures() {
    local log=$1 execs cov ft
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    echo "${execs:-0} ${cov:-0} ${ft:-0}"
}

# lf_count FOLDER: number of files in a folder (0 when it is missing); a
# folder that is a link to another counts the files of that one.
lf_count() {
    [ -d "$1" ] || { echo 0; return; }
    find "$1/" -maxdepth 1 -type f | wc -l
}

# lf_findings FOLDER: the inputs libFuzzer saved for a crash, a leak, a
# timeout or running out of memory. Its slow-unit files are not findings:
# they only say an input took long, which on a busy machine may be waiting.
lf_findings() {
    [ -d "$1" ] || { echo 0; return; }
    find "$1" -maxdepth 1 -type f ! -name 'slow-unit-*' | wc -l
}
