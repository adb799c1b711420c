#!/usr/bin/env bash
# Start-up time and memory of Lumidor under Wine, each beside the same
# figure of the bare timer program (bench/BareTimer.cpp), in one Wine session.
#
#   Start: process start to visible frame, the median of STARTS (default 10)
#   starts of each program (lumidor_bench_start.exe start; the bare program
#   shows a small frame at once).
#   Memory: VmRSS and RssAnon from /proc/<pid>/status of the running
#   program's process: the bare program after 3 s; Lumidor after its start
#   and again after CLICKS (default 1000) dwell clicks and SELECTIONS
#   (default 100) click-action selections on its menu with the dwell time
#   DWELL_MS (default 200), driven by lumidor_bench_start.exe drive.
#
#   bench/startup.sh            prints the figures
set -u
# shellcheck source=wine-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

STARTS=${STARTS:-10}
CLICKS=${CLICKS:-1000}
SELECTIONS=${SELECTIONS:-100}
DWELL_MS=${DWELL_MS:-200}
BENCH=$WIN_TESTS/lumidor_bench_start.exe
BARE=$WIN_TESTS/lumidor_bench_bare.exe
SEND=$WIN_TESTS/lumidor-send.exe
LOG=$LW_LOG_DIR/startup.log
: >"$LOG"
USER_FILES=$(lw_user_folder "$PREFIX" "Documents/Lumidor User Files")

# memory LABEL PID: VmRSS and RssAnon of the process.
memory() {
    awk -v label="$1" '/^VmRSS:/ { rss = $2 } /^RssAnon:/ { anon = $2 }
        END { printf "%-34s VmRSS %7.1f MB  RssAnon %7.1f MB\n", label, rss / 1024, anon / 1024 }' \
        "/proc/$2/status"
}

# run_bench ARGS...: the benchmark program in the session; its output shown.
run_bench() {
    local out=$LW_LOG_DIR/startup-bench.txt
    lw_wine "$PREFIX" timeout -k 10 1800 wine "$BENCH" "$@" >"$out" 2>&1 </dev/null
    local rc=$?
    tr -d '\r' <"$out" | tee -a "$LOG"
    return $rc
}

DISPLAY=$LW_DISPLAY xdotool mousemove 640 720 >/dev/null 2>&1
echo "== start to visible frame, $STARTS starts each"
rm -f "$USER_FILES/SETTINGS2.DAT" "$USER_FILES/Lumidor.ini"
run_bench start "$(lw_winpath "$LUMIDOR_EXE")" "ZEMTA Lumidor" "$STARTS" || exit 1
run_bench start "$(lw_winpath "$BARE")" "bare timer" "$STARTS" frame || exit 1

echo "== memory"
lw_wine_bg "$PREFIX" wine "$BARE" >>"$LOG" 2>&1 </dev/null
bare_pid=$LW_BG_PID
sleep 3
memory "bare timer" "$bare_pid"
kill "$bare_pid" 2>/dev/null
wait "$bare_pid" 2>/dev/null

rm -f "$USER_FILES/SETTINGS2.DAT" "$USER_FILES/Lumidor.ini"
lw_wine_bg "$PREFIX" wine "$LUMIDOR_EXE" >>"$LOG" 2>&1 </dev/null
lumidor_pid=$LW_BG_PID
# Up when the helper finds its window; then past the one-second start-up.
for _ in $(seq 1 100); do
    lw_wine "$PREFIX" wine "$SEND" dwell 1500 >/dev/null 2>&1 </dev/null && break
    sleep 0.2
done
sleep 3
memory "Lumidor after its start" "$lumidor_pid"

ready=$BENCH_WORK/drive-ready
done_file=$BENCH_WORK/drive-done
lw_wine_bg "$PREFIX" timeout -k 10 3600 wine "$BENCH" drive "$CLICKS" "$SELECTIONS" "$DWELL_MS" \
    "$(lw_winpath "$ready")" "$(lw_winpath "$done_file")" >"$LW_LOG_DIR/startup-drive.txt" 2>&1 </dev/null
drive_pid=$LW_BG_PID
while [ ! -e "$ready" ] && kill -0 "$drive_pid" 2>/dev/null; do sleep 1; done
tr -d '\r' <"$LW_LOG_DIR/startup-drive.txt"
if [ ! -e "$ready" ]; then
    echo "error: the drive did not finish (build/bench-logs/startup-drive.txt)" >&2
    exit 1
fi
sleep 1
memory "Lumidor after $CLICKS clicks, $SELECTIONS selections" "$lumidor_pid"
touch "$done_file"
wait "$drive_pid" 2>/dev/null
lw_wine "$PREFIX" timeout 15 wine "$SEND" endsession >/dev/null 2>&1 </dev/null
kill "$lumidor_pid" 2>/dev/null
wait "$lumidor_pid" 2>/dev/null
