#!/usr/bin/env bash
# Where the start of Lumidor spends its time under Wine, step by step: the
# program stamps each step of its start-up with the milliseconds since its
# process was created (LUMIDOR_START_TRACE_FILE, app/StartTrace.cpp), over
# STARTS (default 10) starts after one warm-up start; printed are the median
# time at which each step ends and the median time the step itself took.
# The warm-up start finds no settings files and writes them; the measured
# starts read them, as every start after the first does. The bare timer
# program (bench/BareTimer.cpp) is traced the same way for comparison: when
# its process reaches its first line and when its frame is shown.
#
#   bench/start-steps.sh
set -u
# shellcheck source=wine-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

STARTS=${STARTS:-10}
BENCH=$WIN_TESTS/lumidor_bench_start.exe
TRACE=$BENCH_WORK/start-steps.txt
USER_FILES=$(lw_user_folder "$PREFIX" "Documents/Lumidor User Files")

# measure COUNT [TRACE PROGRAM TITLE ARGUMENT]: COUNT starts of Lumidor (or
# of PROGRAM) with the trace written to $TRACE (or TRACE).
measure() {
    LUMIDOR_START_TRACE_FILE=$(lw_winpath "${2:-$TRACE}") \
        lw_wine "$PREFIX" timeout -k 10 900 wine "$BENCH" start "$(lw_winpath "${3:-$LUMIDOR_EXE}")" \
        "${4:-ZEMTA Lumidor}" "$1" ${5:+"$5"} </dev/null | tr -d '\r' | grep median
}

# steps FILE: the median end and length of each step in FILE.
steps() {
    tr -d '\r' <"$1" | awk -F '\t' '
    function median(list, n,    sorted, i, j, t) {
        for (i = 1; i <= n; i++) sorted[i] = list[i]
        for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
            t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
        }
        return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    $0 == "end" { runs++; previous = ""; next }
    {
        step = $2
        if (!(step in seen)) { seen[step] = 1; order[++steps] = step }
        at[step, runs + 1] = $1
        took[step, runs + 1] = previous == "" ? $1 : $1 - previous
        previous = $1
    }
    END {
        printf "%-30s %10s %10s\n", "step", "ends at", "takes"
        for (s = 1; s <= steps; s++) {
            n = 0
            for (r = 1; r <= runs; r++) if ((order[s], r) in at) { n++; a[n] = at[order[s], r]; b[n] = took[order[s], r] }
            printf "%-30s %10.1f %10.1f\n", order[s], median(a, n), median(b, n)
        }
    }'
}

DISPLAY=$LW_DISPLAY xdotool mousemove 640 720 >/dev/null 2>&1
rm -f "$USER_FILES/SETTINGS2.DAT" "$USER_FILES/Lumidor.ini"
measure 1 >/dev/null || exit 1
rm -f "$TRACE"
echo "== $STARTS starts, as seen from outside"
measure "$STARTS" || exit 1
echo "== each step, median of $STARTS starts (ms since the process was created)"
steps "$TRACE"
BARE_TRACE=$BENCH_WORK/start-steps-bare.txt
echo "== the bare timer program, $STARTS starts"
measure "$STARTS" "$BARE_TRACE" "$WIN_TESTS/lumidor_bench_bare.exe" "bare timer" frame || exit 1
steps "$BARE_TRACE"
