#!/usr/bin/env bash
# Idle CPU use of Lumidor under Wine next to a bare program whose 10 ms
# timer only reads the pointer, measured in the same Wine session with the
# pointer still. Counts the program's process and the wineserver (where Wine
# spends much of a window message's cost), from /proc/<pid>/stat.
#
# The load of a shared machine drifts, so the phases alternate: ROUNDS
# (default 4) rounds of Wine alone (the wineserver's background load), the
# bare program, and Lumidor, each phase SECONDS_EACH / ROUNDS long
# (SECONDS_EACH default 60 per phase in all).
set -u
# shellcheck source=wine-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

SECONDS_EACH=${SECONDS_EACH:-60}
ROUNDS=${ROUNDS:-4}
SLICE=$((SECONDS_EACH / ROUNDS))
TICKS=$(getconf CLK_TCK)
SEND=$WIN_TESTS/lumidor-send.exe
declare -A PROCESS_TICKS=([baseline]=0 [bare]=0 [lumidor]=0)
declare -A SERVER_TICKS=([baseline]=0 [bare]=0 [lumidor]=0)

# cpu_ticks PID: user + system time in clock ticks.
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null || echo 0
}

wineserver_pid() {
    local pid
    for pid in $(lw_prefix_pids "$PREFIX"); do
        case $(cat "/proc/$pid/comm" 2>/dev/null) in wineserver*) echo "$pid"; return ;; esac
    done
}

# percent TICKS SECONDS
percent() {
    awk -v t="$1" -v s="$2" -v hz="$TICKS" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

# measure NAME [PID]: adds the CPU ticks of PID (if given) and of the
# wineserver over one slice to the totals of NAME.
measure() {
    local name=$1 pid=${2:-} server p0=0 s0 p1=0 s1
    server=$(wineserver_pid)
    if [ -z "$server" ]; then
        echo "error: no wineserver for $PREFIX" >&2
        exit 1
    fi
    [ -n "$pid" ] && p0=$(cpu_ticks "$pid")
    s0=$(cpu_ticks "$server")
    sleep "$SLICE"
    [ -n "$pid" ] && p1=$(cpu_ticks "$pid")
    s1=$(cpu_ticks "$server")
    PROCESS_TICKS[$name]=$((PROCESS_TICKS[$name] + p1 - p0))
    SERVER_TICKS[$name]=$((SERVER_TICKS[$name] + s1 - s0))
}

# start_program PATH: starts it in the background, sets PROGRAM_PID.
start_program() {
    lw_wine_bg "$PREFIX" wine "$1" >>"$LW_LOG_DIR/idle_cpu.log" 2>&1 </dev/null
    PROGRAM_PID=$LW_BG_PID
}

stop_program() {
    kill "$PROGRAM_PID" 2>/dev/null
    wait "$PROGRAM_PID" 2>/dev/null
}

DISPLAY=$LW_DISPLAY xdotool mousemove 640 720 >/dev/null 2>&1
USER_FILES=$(lw_user_folder "$PREFIX" "Documents/Lumidor User Files")

for round in $(seq 1 "$ROUNDS"); do
    echo "round $round of $ROUNDS" >&2
    measure baseline

    start_program "$WIN_TESTS/lumidor_bench_bare.exe"
    sleep 2
    measure bare "$PROGRAM_PID"
    stop_program

    rm -f "$USER_FILES/SETTINGS2.DAT" "$USER_FILES/Lumidor.ini"
    start_program "$LUMIDOR_EXE"
    # Up when the helper finds its window; then past the one-second start-up.
    for _ in $(seq 1 100); do
        lw_wine "$PREFIX" wine "$SEND" dwell 1500 >/dev/null 2>&1 </dev/null && break
        sleep 0.2
    done
    sleep 2
    measure lumidor "$PROGRAM_PID"
    lw_wine "$PREFIX" timeout 15 wine "$SEND" endsession >/dev/null 2>&1 </dev/null
    stop_program
done

total=$((SLICE * ROUNDS))
echo "idle CPU, $ROUNDS rounds of $SLICE s per phase ($total s each), % of one core"
for name in baseline bare lumidor; do
    p=${PROCESS_TICKS[$name]} s=${SERVER_TICKS[$name]}
    printf '%-10s process %6s %%  wineserver %6s %%  together %6s %%\n' "$name" \
        "$(percent "$p" "$total")" "$(percent "$s" "$total")" "$(percent $((p + s)) "$total")"
done
awk -v l=$((PROCESS_TICKS[lumidor] + SERVER_TICKS[lumidor])) \
    -v b=$((PROCESS_TICKS[bare] + SERVER_TICKS[bare])) -v z="${SERVER_TICKS[baseline]}" 'BEGIN {
    if (b > 0) printf "ratio lumidor/bare (process + wineserver): %.2f (target <= 1.20)\n", l / b
    if (b > z) printf "ratio without the wineserver background load: %.2f\n", (l - z) / (b - z)
}'
