#!/usr/bin/env bash
# A long fuzzing campaign of one target with one worker, resumable: the
# corpus and the record of every session stay in a folder outside the fuzz
# build tree, so that a rebuild or a restart goes on from where it was.
#
#   tests/fuzz/campaign.sh TARGET EXECUTIONS [FOLDER]   until the campaign has
#                                                       run EXECUTIONS inputs in all
#   tests/fuzz/campaign.sh TARGET SECONDS[s|m|h] [FOLDER]  one session of that long
#   tests/fuzz/campaign.sh TARGET status [FOLDER]       the figures so far
#
# EXECUTIONS is a whole number (10000000 or 1e7); a time ends in s, m or h.
# FOLDER (default build/fuzz-corpus/TARGET) holds
#   corpus/          the corpus libFuzzer keeps and extends
#   seeds/           the generated seeds
#   findings/N/      inputs that made session N fail
#   session-N.log    libFuzzer's output of session N
#   sessions.tsv     one line per session: start, commit, executions, seconds,
#                    cov, ft, corpus inputs, findings, exit code ("lost"
#                    for a session recorded afterwards from its log)
# Long campaigns are meant to run in the background at the lowest priority:
#   nohup nice -n 19 tests/fuzz/campaign.sh jet_reader 1e7 >/dev/null 2>&1 &
# Exits 0 without a finding, 1 on a finding, 77 when clang or libFuzzer is
# missing.
set -uo pipefail
# shellcheck source=tests/fuzz/fuzz-lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/fuzz-lib.sh"

# The whole script is one function, read before it runs: a campaign runs for
# hours, and a change to this file meanwhile must not change what it does.
main() {
    USAGE="usage: campaign.sh TARGET EXECUTIONS|SECONDS[s|m|h]|status [FOLDER]"
    TARGET=${1:?$USAGE}
    BUDGET=${2:?$USAGE}
    lf_known_target "$TARGET" || exit 2
    FOLDER=${3:-$LF_ROOT/build/fuzz-corpus/$TARGET}
    mkdir -p "$FOLDER/corpus" "$FOLDER/findings"
    FOLDER=$(cd "$FOLDER" && pwd)
    RECORD=$FOLDER/sessions.tsv
    [ -f "$RECORD" ] || printf 'start\tcommit\texecutions\tseconds\tcov\tft\tcorpus\tfindings\texit\n' >"$RECORD"

    # Sums over the finished sessions: "executions seconds findings sessions".
    totals() {
        awk -F'\t' 'NR > 1 { e += $3; s += $4; f += $8; n += 1 } END { printf "%d %d %d %d\n", e, s, f, n }' "$RECORD"
    }

    report() {
        local execs seconds found sessions cov ft
        read -r execs seconds found sessions <<<"$(totals)"
        cov=$(awk -F'\t' 'NR > 1 { c = $5 } END { print c + 0 }' "$RECORD")
        ft=$(awk -F'\t' 'NR > 1 { c = $6 } END { print c + 0 }' "$RECORD")
        echo "campaign fuzz_$TARGET in $FOLDER: $sessions session(s), $execs executions, $seconds s," \
            "cov $cov, ft $ft, corpus $(lf_count "$FOLDER/corpus") inputs" \
            "($(du -sk "$FOLDER/corpus/" | cut -f1) KiB), findings $found"
    }

    # record START COMMIT EXECUTIONS SECONDS COV FT FINDINGS EXIT: the line of
    # one session in the record, with the corpus as it is now.
    record() {
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$(date -u -d "@$1" +%Y-%m-%dT%H:%M:%SZ)" "$2" "$3" "$4" \
            "$5" "$6" "$(lf_count "$FOLDER/corpus")" "$7" "$8" >>"$RECORD"
    }

    # fuzzer_alive PID: the session's fuzzer is still running (and the number
    # was not taken by another process since a restart).
    fuzzer_alive() {
        kill -0 "$1" 2>/dev/null && grep -q "fuzz_$TARGET" "/proc/$1/cmdline" 2>/dev/null
    }

    # A session that ended without being recorded (the machine was restarted,
    # or the script was killed with its fuzzer) is recorded from its log: the
    # last status line is what it had run by then at least, and the log's last
    # write is when it ended. Its exit is "lost".
    if [ -f "$FOLDER/running" ]; then
        read -r pid log started commit <"$FOLDER/running"
        if ! fuzzer_alive "$pid"; then
            if [ -f "$log" ]; then
                read -r execs cov ft <<<"$(lf_figures "$log")"
                n=${log##*/session-}
                n=${n%.log}
                record "$started" "${commit:-unknown}" "$execs" "$(($(stat -c %Y "$log") - started))" "$cov" "$ft" \
                    "$(lf_findings "$FOLDER/findings/$n")" lost
                echo "session $n ended without being recorded; recorded from its log: $execs executions"
            fi
            rm -f "$FOLDER/running"
        fi
    fi

    if [ "$BUDGET" = status ]; then
        report
        if [ -f "$FOLDER/running" ]; then
            read -r pid log started <"$FOLDER/running"
            read -r execs cov ft <<<"$(lf_figures "$log")"
            echo "running: pid $pid, $((execs)) executions in $(($(date +%s) - started)) s so far," \
                "cov $cov, ft $ft; log $log"
        fi
        exit 0
    fi

    RUN_OPTION=
    case $BUDGET in
    *[smh])
        n=${BUDGET%?}
        case $BUDGET in *m) n=$((n * 60)) ;; *h) n=$((n * 3600)) ;; esac
        RUN_OPTION=-max_total_time=$n
        ;;
    *)
        goal=$(awk -v b="$BUDGET" 'BEGIN { if (b !~ /^[0-9.]+(e[0-9]+)?$/) exit 1; printf "%d", b }') || {
            echo "$USAGE" >&2
            exit 2
        }
        read -r done_execs _ <<<"$(totals)"
        if [ "$done_execs" -ge "$goal" ]; then
            report
            echo "the campaign has run its $goal executions"
            exit 0
        fi
        RUN_OPTION=-runs=$((goal - done_execs))
        ;;
    esac

    echo "== building fuzz_$TARGET"
    lf_build "$TARGET"
    rc=$?
    [ $rc -eq 0 ] || exit $rc
    lf_seeds "$TARGET" "$FOLDER/seeds" || exit 1
    # The session runs its own copy, so that a rebuild meanwhile changes nothing.
    cp "$LF_BUILD/tests/fuzz/fuzz_$TARGET" "$FOLDER/fuzz_$TARGET"
    COMMIT=$(git -C "$LF_ROOT" describe --always --dirty 2>/dev/null || echo unknown)

    read -r _ _ _ sessions <<<"$(totals)"
    SESSION=$((sessions + 1))
    LOG=$FOLDER/session-$SESSION.log
    FINDINGS=$FOLDER/findings/$SESSION
    mkdir -p "$FINDINGS"
    SEED_OPTION=()
    [ -n "$LF_SEED_FILES" ] && SEED_OPTION=(-seed_inputs="$LF_SEED_FILES")
    START=$(date +%s)
    echo "== session $SESSION of fuzz_$TARGET on $COMMIT ($RUN_OPTION); log $LOG"
    # libFuzzer's time limit per input is wall-clock time. At the lowest
    # priority on a busy machine an input may wait for the processor longer
    # than the short runs' limit, so a campaign allows 300 s (and calls an
    # input slow only from there): a real hang still ends there, and each
    # timeout input is run again below to tell the two apart.
    # shellcheck disable=SC2046
    "$FOLDER/fuzz_$TARGET" "$FOLDER/corpus" "${LF_SEED_DIRS[@]}" "${SEED_OPTION[@]}" $(lf_options "$TARGET") \
        -timeout=300 -report_slow_units=300 "$RUN_OPTION" -print_final_stats=1 -artifact_prefix="$FINDINGS/" >"$LOG" 2>&1 </dev/null &
    CHILD=$!
    echo "$CHILD $LOG $START $COMMIT" >"$FOLDER/running"
    # Stopping the campaign stops the fuzzer the way Ctrl+C does: it prints its
    # statistics, and the session is recorded.
    trap 'kill -INT $CHILD 2>/dev/null' INT TERM HUP
    while :; do
        wait $CHILD
        RC=$?
        kill -0 $CHILD 2>/dev/null || break
    done
    trap - INT TERM HUP
    rm -f "$FOLDER/running"
    END=$(date +%s)
    read -r EXECS COV FT <<<"$(lf_figures "$LOG")"
    FOUND=$(lf_findings "$FINDINGS")
    rmdir "$FINDINGS" 2>/dev/null
    for input in "$FINDINGS"/timeout-*; do
        [ -f "$input" ] || continue
        t0=$(date +%s.%N)
        "$FOLDER/fuzz_$TARGET" -timeout=600 "$input" >/dev/null 2>&1
        rerun=$?
        echo "timeout input $(basename "$input"): run again alone, exit $rerun after" \
            "$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s" | tee -a "$FOLDER/session-$SESSION.rerun"
    done
    record "$START" "$COMMIT" "$EXECS" "$((END - START))" "$COV" "$FT" "$FOUND" "$RC"
    echo "session $SESSION: $EXECS executions in $((END - START)) s, cov $COV, ft $FT, findings $FOUND, exit $RC"
    report
    if [ "$FOUND" -ne 0 ]; then
        echo "FINDING: inputs in $FINDINGS; log $LOG" >&2
        exit 1
    fi
    exit 0
}

main "$@"
exit $?
