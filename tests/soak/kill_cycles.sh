#!/usr/bin/env bash
# Kill-cycle soak of the settings save (not part of test.sh): starts the
# real Lumidor.exe again and again on its settings file, has it save new
# values on the way out and kills it at a random moment before, during or
# after that save; after every cycle the file must hold either exactly its
# old bytes or every key with the new values.
#
#   tests/soak/kill_cycles.sh [CYCLES] [DISPLAY_FROM]
#
# CYCLES defaults to 1000. Needs the Windows build (lumidor_build "$PWD" win);
# the program and the test are copied first, so that building while the
# soak runs does not change them. The figures (cycles, kills, files
# checked, settings lost) are printed and appended to
# build/soak/kill-cycles.txt; the GoogleTest report and the log are
# build/soak/kill-cycles-*.xml and .log. Everything it starts (Xvfb, a Wine prefix
# under /tmp) is taken down when it ends.
set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
CYCLES=${1:-1000}
DISPLAY_FROM=${2:-150}
# shellcheck source=tools/wine-env.sh
. "$ROOT/tools/wine-env.sh"

EXE=$ROOT/build/win/tests/win/lumidor_startup_tests.exe
KEEPER=$ROOT/build/win/tests/win/lumidor_test_keeper.exe
OUT=$ROOT/build/soak
for f in "$EXE" "$KEEPER" "$ROOT/dist/Lumidor.exe"; do
    [ -f "$f" ] || { echo "missing $f: build the Windows tree first" >&2; exit 2; }
done
mkdir -p "$OUT"

WORK=$(mktemp -d /tmp/lumidor-soak.XXXXXX)
TEMPLATE=$WORK/template
PREFIX=$WORK/prefix
cleanup() {
    [ -d "$PREFIX" ] && lw_teardown "$PREFIX"
    [ -d "$TEMPLATE" ] && lw_teardown "$TEMPLATE"
    lw_xvfb_stop
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

lw_init "$WORK"
mkdir -p "$WORK/dist" "$WORK/tests"
cp "$ROOT"/dist/Lumidor.exe "$ROOT"/dist/LumidorRes.dll "$ROOT"/dist/LANGUAGE.DAT "$ROOT"/dist/lumidor-send.exe \
    "$WORK/dist/" || exit 1
cp -r "$EXE" "$(dirname "$EXE")/startup-language" "$WORK/tests/" || exit 1
cp "$KEEPER" "$WORK/tests/" || exit 1
EXE=$WORK/tests/$(basename "$EXE")
KEEPER=$WORK/tests/$(basename "$KEEPER")
lw_xvfb_start "$DISPLAY_FROM" || { echo "could not start Xvfb" >&2; exit 1; }
lw_make_template "$TEMPLATE" win10 && lw_setup_lumidor "$TEMPLATE" "$(lw_winpath "$ROOT/dist")" deutsch ||
    { echo "could not make the Wine prefix (logs in $LW_LOG_DIR)" >&2; exit 1; }
lw_prefix_copy "$TEMPLATE" "$PREFIX"
lw_warm_up "$PREFIX" "$KEEPER" || { echo "Wine warm-up failed" >&2; exit 1; }

name=kill-cycles-$$
report=$WORK/report.txt
started=$(date +%s)
# About 4 s a cycle on a loaded two-core machine; the time-out leaves room.
lw_wine "$PREFIX" env LUMIDOR_EXE="$WORK/dist/Lumidor.exe" LUMIDOR_KILL_CYCLES="$CYCLES" \
    LUMIDOR_KILL_REPORT="$(lw_winpath "$report")" \
    timeout -k 10 $((CYCLES * 20 + 300)) wine "$EXE" --gtest_filter='Startup.KillCyclesNeverLoseTheSettings' \
    --gtest_output="xml:$(lw_winpath "$OUT/$name.xml")" >"$OUT/$name.log" 2>&1 </dev/null
rc=$?
took=$(($(date +%s) - started))
summary=$(cat "$report" 2>/dev/null || echo "no report (exit code $rc; see $OUT/$name.log)")
line="$(date -u +%Y-%m-%dT%H:%MZ) $summary; $took s; exit code $rc"
echo "$line" | tee -a "$OUT/kill-cycles.txt"
exit $rc
