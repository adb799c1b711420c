#!/usr/bin/env bash
# Builds the Jet reader fuzzer with clang (libFuzzer, ASan, UBSan) and runs
# it for SECONDS with one worker. Seeds: a LANGUAGE.DAT written by our tool
# and a few Access-made files of the shared fixture folder (read in place).
# New inputs are kept in build/fuzz/corpus; crashes in build/fuzz/crashes.
#
#   tests/fuzz/run_jet_fuzz.sh SECONDS
#
# Needs clang and libclang-rt-14-dev (Debian).
set -euo pipefail

SECONDS_TO_RUN=${1:?usage: run_jet_fuzz.sh SECONDS}
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
OUT=$ROOT/build/fuzz
FIXTURES=$ROOT/../shared/fixtures/jet
mkdir -p "$OUT/corpus" "$OUT/crashes"

CLANG=${CLANGXX:-clang++}
if ! command -v "$CLANG" >/dev/null 2>&1; then
    echo "error: $CLANG not found (apt-get install clang libclang-rt-14-dev)" >&2
    exit 2
fi

READER_SOURCES=(
    "$ROOT/texts/jet/JetFormat.cpp"
    "$ROOT/texts/jet/JetReader.cpp"
    "$ROOT/texts/LanguageTexts.cpp"
)
echo "== building the fuzzer"
"$CLANG" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -fno-omit-frame-pointer -I"$ROOT" "${READER_SOURCES[@]}" "$ROOT/tests/fuzz/fuzz_jet_reader.cpp" \
    -o "$OUT/fuzz_jet_reader"

echo "== writing the seed LANGUAGE.DAT"
"$CLANG" -std=c++20 -O1 -I"$ROOT" "$ROOT/tools/make_language_db.cpp" "$ROOT/texts/LanguageDatabase.cpp" \
    "$ROOT/texts/jet/JetWriter.cpp" "$ROOT/texts/jet/JetFormat.cpp" -o "$OUT/make_language_db"
"$OUT/make_language_db" "$OUT/LANGUAGE.DAT" "$ROOT/texts/lang/deutsch.txt" "$ROOT/texts/lang/english.txt"

SEEDS=$OUT/LANGUAGE.DAT
for f in compIndexTestV2000.mdb overflowTestV2000.mdb testUnicodeCompV2003.mdb delTestV2000.mdb; do
    if [ -f "$FIXTURES/$f" ]; then
        SEEDS+=",$FIXTURES/$f"
    else
        echo "note: fixture $f not found in $FIXTURES; fuzzing without it"
    fi
done

echo "== fuzzing for $SECONDS_TO_RUN s"
LOG=$OUT/fuzz.log
set +e
# One process, fuzzing in-process: a single worker.
"$OUT/fuzz_jet_reader" "$OUT/corpus" -seed_inputs="$SEEDS" -max_total_time="$SECONDS_TO_RUN" \
    -max_len=300000 -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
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
