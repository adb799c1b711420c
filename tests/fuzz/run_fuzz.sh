#!/usr/bin/env bash
# A short run of one fuzzer over its seeds, with one worker: what ./test.sh
# does for every target.
#
#   tests/fuzz/run_fuzz.sh TARGET SECONDS
#   tests/fuzz/run_fuzz.sh --targets        prints the targets
#
# New inputs are kept in build/fuzz-runs/TARGET/corpus; the findings of this
# run go into a folder of their own, build/fuzz-runs/TARGET/findings-<time>,
# so that files of an earlier run never count. Exits 0 without a finding,
# 1 on a finding or a failed build, 77 when clang or libFuzzer is missing.
set -uo pipefail
# shellcheck source=tests/fuzz/fuzz-lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/fuzz-lib.sh"

if [ "${1:-}" = --targets ]; then
    echo "${LF_TARGETS[*]}"
    exit 0
fi
TARGET=${1:?usage: run_fuzz.sh TARGET SECONDS}
SECONDS_TO_RUN=${2:?usage: run_fuzz.sh TARGET SECONDS}
lf_known_target "$TARGET" || exit 2

echo "== building fuzz_$TARGET"
lf_build "$TARGET"
rc=$?
[ $rc -eq 0 ] || exit $rc

OUT=$LF_ROOT/build/fuzz-runs/$TARGET
FINDINGS=$OUT/findings-$(date +%Y%m%d-%H%M%S)-$$
mkdir -p "$OUT/corpus" "$FINDINGS"
echo "== writing the seeds"
lf_seeds "$TARGET" "$OUT/seeds" || exit 1

echo "== fuzzing for $SECONDS_TO_RUN s"
LOG=$OUT/fuzz.log
SEED_OPTION=()
[ -n "$LF_SEED_FILES" ] && SEED_OPTION=(-seed_inputs="$LF_SEED_FILES")
# shellcheck disable=SC2046
"$LF_BUILD/tests/fuzz/fuzz_$TARGET" "$OUT/corpus" "${LF_SEED_DIRS[@]}" "${SEED_OPTION[@]}" $(lf_options "$TARGET") \
    -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 -artifact_prefix="$FINDINGS/" >"$LOG" 2>&1 </dev/null
RC=$?
read -r EXECS COV FT <<<"$(lf_figures "$LOG")"
FOUND=$(lf_findings "$FINDINGS")
echo "fuzz_$TARGET: $EXECS executions, cov $COV, ft $FT, corpus $(lf_count "$OUT/corpus") inputs," \
    "findings: $FOUND"
if [ $RC -ne 0 ] || [ "$FOUND" -ne 0 ]; then
    tail -n 40 "$LOG"
    echo "FAILED: the fuzzer found a problem (exit $RC); log $LOG, inputs in $FINDINGS" >&2
    exit 1
fi
rmdir "$FINDINGS" 2>/dev/null
