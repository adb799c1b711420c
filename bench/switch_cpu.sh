#!/usr/bin/env bash
# CPU cost of the switch box polling under Wine, with the tests' stand-in
# "iowkit.dll" and its simulated box plugged in (held by
# lumidor_bench_bare_poller.exe box), pointer still, no switch pressed. In
# one Wine session, alternating in ROUNDS (default 4) rounds of
# SECONDS_EACH / ROUNDS (default 60 s per phase in all):
#   lumidor_nolib    Lumidor.exe without the library: no polling thread
#   lumidor_polling  Lumidor.exe finding and polling the box every 20 ms
#   bare_poller      a bare program whose one time-critical thread reads the
#                    box every 20 ms (lumidor_bench_bare_poller.exe)
# CPU time (user + system, /proc/.../stat) of the program's process, of its
# polling thread (the Linux thread Wine names "switch polling" after
# SetThreadDescription) and of the wineserver, in % of one core. The
# thread figures of Lumidor and of the bare poller are the comparison; the
# process figures show how small the thread is beside Lumidor's own 10 ms
# polling of the pointer.
set -u
# shellcheck source=wine-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

SECONDS_EACH=${SECONDS_EACH:-60}
ROUNDS=${ROUNDS:-4}
SLICE=$((SECONDS_EACH / ROUNDS))
TICKS=$(getconf CLK_TCK)
SEND=$WIN_TESTS/lumidor-send.exe
POLLER=$WIN_TESTS/lumidor_bench_bare_poller.exe
STANDIN=$(lw_winpath "$WIN_TESTS/standin")
PHASES=(lumidor_nolib lumidor_polling bare_poller)
declare -A PROCESS_TICKS SERVER_TICKS THREAD_TICKS
for phase in "${PHASES[@]}"; do
    PROCESS_TICKS[$phase]=0
    SERVER_TICKS[$phase]=0
    THREAD_TICKS[$phase]=0
done

# cpu_ticks STATFILE: user + system time in clock ticks.
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1" 2>/dev/null || echo 0
}

# polling_thread PID: the stat file of its thread named "switch polling".
polling_thread() {
    local task
    for task in /proc/"$1"/task/*; do
        [ "$(cat "$task/comm" 2>/dev/null)" = "switch polling" ] && { echo "$task/stat"; return; }
    done
}

wineserver_pid() {
    local pid
    for pid in $(lw_prefix_pids "$PREFIX"); do
        case $(cat "/proc/$pid/comm" 2>/dev/null) in wineserver*) echo "$pid"; return ;; esac
    done
}

percent() {
    awk -v t="$1" -v s="$2" -v hz="$TICKS" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

measure() {
    local name=$1 pid=$2 server thread p0 s0 t0=0 p1 s1 t1=0
    server=$(wineserver_pid)
    [ -n "$server" ] || { echo "error: no wineserver for $PREFIX" >&2; exit 1; }
    thread=
    if [ "$name" != lumidor_nolib ]; then
        for _ in $(seq 1 50); do
            thread=$(polling_thread "$pid")
            [ -n "$thread" ] && break
            sleep 0.2
        done
    fi
    p0=$(cpu_ticks "/proc/$pid/stat")
    s0=$(cpu_ticks "/proc/$server/stat")
    [ -n "$thread" ] && t0=$(cpu_ticks "$thread")
    sleep "$SLICE"
    p1=$(cpu_ticks "/proc/$pid/stat")
    s1=$(cpu_ticks "/proc/$server/stat")
    [ -n "$thread" ] && t1=$(cpu_ticks "$thread")
    PROCESS_TICKS[$name]=$((PROCESS_TICKS[$name] + p1 - p0))
    SERVER_TICKS[$name]=$((SERVER_TICKS[$name] + s1 - s0))
    THREAD_TICKS[$name]=$((THREAD_TICKS[$name] + t1 - t0))
    if [ "$name" != lumidor_nolib ] && [ -z "$thread" ]; then
        echo "error: no thread \"switch polling\" in $name" >&2
        exit 1
    fi
}

# start_program PATH-VALUE PROGRAM [ARG]: in the background with PATH set
# for Wine; sets PROGRAM_PID.
start_program() {
    local path=$1
    shift
    lw_wine_bg "$PREFIX" env WINEPATH="$path" wine "$@" >>"$LW_LOG_DIR/switch_cpu.log" 2>&1 </dev/null
    PROGRAM_PID=$LW_BG_PID
}

stop_program() {
    kill "$PROGRAM_PID" 2>/dev/null
    wait "$PROGRAM_PID" 2>/dev/null
}

# run_lumidor PATH-VALUE NAME
run_lumidor() {
    rm -f "$USER_FILES/SETTINGS2.DAT" "$USER_FILES/Lumidor.ini"
    start_program "$1" "$LUMIDOR_EXE"
    for _ in $(seq 1 100); do
        lw_wine "$PREFIX" wine "$SEND" dwell 1500 >/dev/null 2>&1 </dev/null && break
        sleep 0.2
    done
    # Past the one-second start-up and the second search 1.5 s later, with
    # room for a slow start on a busy machine.
    sleep 5
    measure "$2" "$PROGRAM_PID"
    lw_wine "$PREFIX" timeout 15 wine "$SEND" endsession >/dev/null 2>&1 </dev/null
    stop_program
}

DISPLAY=$LW_DISPLAY xdotool mousemove 640 720 >/dev/null 2>&1
USER_FILES=$(lw_user_folder "$PREFIX" "Documents/Lumidor User Files")

lw_wine_bg "$PREFIX" wine "$POLLER" box >>"$LW_LOG_DIR/switch_cpu.log" 2>&1 </dev/null
BOX_PID=$LW_BG_PID
sleep 2

for round in $(seq 1 "$ROUNDS"); do
    echo "round $round of $ROUNDS" >&2
    run_lumidor "" lumidor_nolib
    run_lumidor "$STANDIN" lumidor_polling
    start_program "$STANDIN" "$POLLER"
    sleep 2
    measure bare_poller "$PROGRAM_PID"
    stop_program
done
kill "$BOX_PID" 2>/dev/null
wait "$BOX_PID" 2>/dev/null

total=$((SLICE * ROUNDS))
echo "switch polling CPU, $ROUNDS rounds of $SLICE s per phase ($total s each), % of one core"
for name in "${PHASES[@]}"; do
    p=${PROCESS_TICKS[$name]} s=${SERVER_TICKS[$name]} t=${THREAD_TICKS[$name]}
    printf '%-16s process %6s %%  polling thread %6s %%  wineserver %6s %%\n' "$name" \
        "$(percent "$p" "$total")" "$(percent "$t" "$total")" "$(percent "$s" "$total")"
done
printf 'polling thread: Lumidor %s %%, bare poller %s %% (1 tick = %s %% here)\n' \
    "$(percent "${THREAD_TICKS[lumidor_polling]}" "$total")" "$(percent "${THREAD_TICKS[bare_poller]}" "$total")" \
    "$(percent 1 "$total")"
