#!/usr/bin/env bash
# Resource soak of a long day (not part of test.sh): the real Lumidor.exe
# runs once under Wine while lumidor_soak_long_day.exe drives it through
# dwell clicks of every kind, choices on the menu at every zoom step and in
# every design, pointer rests over the menu, the quit question answered No,
# the configuration sheet with page changes and Apply, key captures and
# switch presses through the stand-in switch box. Every minute (and at the
# start and the end) the drive samples the program's GDI and USER objects,
# its memory (RssAnon and VmRSS of /proc/<pid>/status) and what its heaps
# hold (bytes and blocks in use in all heaps and in the C runtime's heap,
# which serves the program's own allocations; from its test hook).
#
#   tests/soak/long_day.sh [DIVISOR] [DISPLAY_FROM]
#
# The counts default to a whole day: CLICKS=10000 SELECTIONS=1000 QUITS=200
# SHEETS=200 KEYS=100 SWITCHES=500 RESTS=500 (environment variables of
# those names override them); DIVISOR (default 1) divides every count, so
# that 20 gives a short run. DWELL_MS (default 100, the shortest the
# settings file accepts) is written into the settings file before the
# start; SAMPLE_S (default 60) is the time between samples.
#
# Needs the Windows build (lumidor_build "$PWD" win); the program and the
# drive are copied first, so that building while the soak runs does not
# change them. Samples go to build/soak/long-day-<time>.txt, the drive's
# log beside it; the summary (start, end and maximum of each curve, growth
# after the first minute) is printed and appended to build/soak/long-day.txt.
# Exit code 1 when a step of the drive failed or the GDI or USER objects
# grew after the first minute. Everything it starts (Xvfb, a Wine prefix
# under /tmp) is taken down when it ends.
set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
DIVISOR=${1:-1}
DISPLAY_FROM=${2:-160}
DWELL_MS=${DWELL_MS:-100}
SAMPLE_S=${SAMPLE_S:-60}
counts=""
for n in "${CLICKS:-10000}" "${SELECTIONS:-1000}" "${QUITS:-200}" "${SHEETS:-200}" "${KEYS:-100}" \
    "${SWITCHES:-500}" "${RESTS:-500}"; do
    counts="$counts $(((n + DIVISOR - 1) / DIVISOR))"
done
counts=${counts# }
# shellcheck source=tools/wine-env.sh
. "$ROOT/tools/wine-env.sh"

DRIVE=$ROOT/build/win/tests/win/lumidor_soak_long_day.exe
KEEPER=$ROOT/build/win/tests/win/lumidor_test_keeper.exe
STANDIN=$ROOT/build/win/tests/win/standin/iowkit.dll
OUT=$ROOT/build/soak
for f in "$DRIVE" "$KEEPER" "$STANDIN" "$ROOT/dist/Lumidor.exe"; do
    [ -f "$f" ] || { echo "missing $f: build the Windows tree first" >&2; exit 2; }
done
mkdir -p "$OUT"

WORK=$(mktemp -d /tmp/lumidor-longday.XXXXXX)
TEMPLATE=$WORK/template
PREFIX=$WORK/prefix
LUMIDOR_PID=
cleanup() {
    if [ -n "$LUMIDOR_PID" ]; then
        kill "$LUMIDOR_PID" 2>/dev/null
        wait "$LUMIDOR_PID" 2>/dev/null
    fi
    [ -d "$PREFIX" ] && lw_teardown "$PREFIX"
    [ -d "$TEMPLATE" ] && lw_teardown "$TEMPLATE"
    lw_xvfb_stop
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

lw_init "$WORK"
mkdir -p "$WORK/dist" "$WORK/drive"
# The stand-in switch box library beside the program: found before any
# other iowkit.dll. Test copies only; never in dist/.
cp "$ROOT"/dist/Lumidor.exe "$ROOT"/dist/LumidorRes.dll "$ROOT"/dist/LANGUAGE.DAT "$STANDIN" "$WORK/dist/" || exit 1
cp "$DRIVE" "$KEEPER" "$WORK/drive/" || exit 1
DRIVE=$WORK/drive/$(basename "$DRIVE")
KEEPER=$WORK/drive/$(basename "$KEEPER")
lw_xvfb_start "$DISPLAY_FROM" || { echo "could not start Xvfb" >&2; exit 1; }
lw_make_template "$TEMPLATE" win10 && lw_setup_lumidor "$TEMPLATE" "$(lw_winpath "$WORK/dist")" deutsch ||
    { echo "could not make the Wine prefix (logs in $LW_LOG_DIR)" >&2; exit 1; }
lw_prefix_copy "$TEMPLATE" "$PREFIX"
lw_warm_up "$PREFIX" "$KEEPER" || { echo "Wine warm-up failed" >&2; exit 1; }
USER_FILES=$(lw_user_folder "$PREFIX" Documents)/Lumidor\ User\ Files
printf '[COMMON]\r\nAutoClickTime=%s\r\n' "$DWELL_MS" >"$USER_FILES/SETTINGS2.DAT"

stamp=$(date -u +%Y%m%dT%H%M%SZ)
samples=$OUT/long-day-$stamp.txt
log=$OUT/long-day-$stamp.log
ready=$WORK/drive-ready
unix_pid=$WORK/lumidor-pid
gdi_count=$WORK/gdi-count.txt
commit=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
dirty=$(git -C "$ROOT" status --porcelain --untracked-files=no 2>/dev/null | head -c1)
[ -n "$dirty" ] && commit="$commit (with changes)"
{
    echo "# long day at commit $commit, counts $counts (clicks selections quits sheets keys switches rests)"
    echo "# dwell $DWELL_MS ms, a sample every $SAMPLE_S s"
} >"$samples"

started=$(date +%s)
# Generous: a dwell click takes well under a second, a sheet a few seconds.
set -- $counts
limit=$(($1 * 3 + $2 * 6 + $3 * 10 + $4 * 20 + $5 * 20 + $6 * 5 + $7 * 5 + 600))
lw_wine_bg "$PREFIX" env LUMIDOR_EXE="$(lw_winpath "$WORK/dist/Lumidor.exe")" LUMIDOR_SOAK_COUNTS="$counts" \
    LUMIDOR_SOAK_DWELL_MS="$DWELL_MS" LUMIDOR_SOAK_SAMPLE_S="$SAMPLE_S" \
    LUMIDOR_SOAK_SAMPLES="$(lw_winpath "$samples")" LUMIDOR_SOAK_READY="$(lw_winpath "$ready")" \
    LUMIDOR_SOAK_UNIX_PID="$(lw_winpath "$unix_pid")" LUMIDOR_TEST_GDI_COUNT_FILE="$(lw_winpath "$gdi_count")" \
    timeout -k 10 "$limit" wine "$DRIVE" >"$log" 2>&1 </dev/null
drive_pid=$LW_BG_PID
while [ ! -e "$ready" ] && kill -0 "$drive_pid" 2>/dev/null; do sleep 0.5; done
if [ -e "$ready" ]; then
    lw_wine_bg "$PREFIX" env LUMIDOR_TEST_GDI_COUNT_FILE="$(lw_winpath "$gdi_count")" \
        wine "$WORK/dist/Lumidor.exe" >>"$LW_LOG_DIR/lumidor.log" 2>&1 </dev/null
    LUMIDOR_PID=$LW_BG_PID
    echo "$LUMIDOR_PID" >"$unix_pid.new" && mv "$unix_pid.new" "$unix_pid"
fi
wait "$drive_pid"
rc=$?
took=$(($(date +%s) - started))
tr -d '\r' <"$log" | grep -v '^sample:'

# Columns: seconds gdi user rss_anon_kb vm_rss_kb heap_kb heap_blocks crt_kb
# crt_blocks, counts..., failures.
summary=$(awk -v sample_s="$SAMPLE_S" '
    /^#/ { next }
    {
        n++
        for (c = 2; c <= 9; c++) {
            if (n == 1) { first[c] = $c; max[c] = $c }
            if ($c > max[c]) max[c] = $c
            last[c] = $c
            # The first sample at or after one minute is the base of growth.
            if (!based && $1 >= sample_s) base[c] = $c
        }
        if ($1 >= sample_s) based = 1
        done = ""
        for (c = 10; c < NF; c++) done = done " " $c
    }
    END {
        if (n == 0) { print "no samples"; exit 1 }
        split("- gdi user rss_anon_kb vm_rss_kb heap_kb heap_blocks crt_kb crt_blocks", name, " ")
        for (c = 2; c <= 9; c++) {
            growth = based ? last[c] - base[c] : "n/a"
            printf "%s start %s end %s max %s growth after the first minute %s; ", name[c], first[c], last[c], max[c], growth
            if (c <= 3 && based && last[c] > base[c]) grew = 1
        }
        printf "samples %d, done%s", n, done
        exit grew ? 3 : 0
    }' "$samples")
grew=$?
line="$(date -u +%Y-%m-%dT%H:%MZ) commit $commit, counts $counts: $summary; $took s; drive exit code $rc"
echo "$line" | tee -a "$OUT/long-day.txt"
echo "samples: $samples"
if [ "$grew" -eq 3 ]; then
    echo "GDI or USER objects grew after the first minute" >&2
    exit 1
fi
[ "$rc" -eq 0 ] && [ "$grew" -eq 0 ] || exit 1
exit 0
