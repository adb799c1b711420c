#!/usr/bin/env bash
# Builds the fuzzer of the old-settings import (SETTINGS.DAT of earlier
# versions) with clang (libFuzzer, ASan, UBSan) and runs it for SECONDS
# with one worker. Seeds: one file of every layout version, written by a
# small tool from the fixture builder of the unit tests.
#
#   tests/fuzz/run_old_settings_fuzz.sh SECONDS [OUTPUT_FOLDER]
#
# New inputs are kept in OUTPUT_FOLDER/corpus (default build/fuzz-old-settings),
# findings in OUTPUT_FOLDER/crashes. Exits 77 when clang or its fuzzer
# runtime is missing, 1 on a finding. Needs clang and libclang-rt-14-dev
# (Debian).
set -euo pipefail

SECONDS_TO_RUN=${1:?usage: run_old_settings_fuzz.sh SECONDS [OUTPUT_FOLDER]}
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
OUT=${2:-$ROOT/build/fuzz-old-settings}
mkdir -p "$OUT/corpus" "$OUT/crashes" "$OUT/seeds"

CLANG=${CLANGXX:-clang++}
if ! command -v "$CLANG" >/dev/null 2>&1; then
    echo "skipped: $CLANG not found (apt-get install clang libclang-rt-14-dev)" >&2
    exit 77
fi

SOURCES=(
    "$ROOT/settings/OldSettings.cpp"
    "$ROOT/settings/Settings.cpp"
)
echo "== building the fuzzer"
if ! "$CLANG" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -fno-omit-frame-pointer -I"$ROOT" "${SOURCES[@]}" "$ROOT/tests/fuzz/fuzz_old_settings.cpp" \
    -o "$OUT/fuzz_old_settings" 2>"$OUT/build.log"; then
    if grep -q "libclang_rt.fuzzer\|cannot find.*fuzzer" "$OUT/build.log"; then
        echo "skipped: no libFuzzer runtime for $CLANG (apt-get install libclang-rt-14-dev)" >&2
        exit 77
    fi
    cat "$OUT/build.log" >&2
    exit 1
fi

echo "== writing the seeds"
"$CLANG" -std=c++20 -O1 -I"$ROOT" "$ROOT/tests/fuzz/make_old_settings_seeds.cpp" -o "$OUT/make_seeds"
"$OUT/make_seeds" "$OUT/seeds"

echo "== fuzzing for $SECONDS_TO_RUN s"
LOG=$OUT/fuzz.log
rm -f "$OUT"/crashes/*
set +e
# One process, fuzzing in-process: a single worker. -max_len covers the
# largest layout (27667 bytes) and its shaped seed.
"$OUT/fuzz_old_settings" "$OUT/corpus" "$OUT/seeds" -max_total_time="$SECONDS_TO_RUN" \
    -max_len=28000 -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$OUT/crashes/" >"$LOG" 2>&1
RC=$?
set -e
grep -E "^(#[0-9]+.*DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb)" "$LOG" || true
CRASHES=$(find "$OUT/crashes" -type f | wc -l)
echo "corpus: $(find "$OUT/corpus" -type f | wc -l) inputs; findings: $CRASHES file(s) in $OUT/crashes"
if [ $RC -ne 0 ] || [ "$CRASHES" -ne 0 ]; then
    tail -n 40 "$LOG"
    echo "FAILED: the fuzzer found a problem (exit $RC); log in $LOG" >&2
    exit 1
fi
