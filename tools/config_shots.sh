#!/usr/bin/env bash
# Screenshots of the configuration windows in German and English for docs/:
# the three pages of the sheet, the Quillon variant's choice dialog and the
# dynamic-view dialog (docs/config-*.png). Builds the Windows tree and runs
# in a private Wine session.
#
#   tools/config_shots.sh
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=setup-deps.sh
. "$ROOT/tools/setup-deps.sh"
# shellcheck source=wine-env.sh
. "$ROOT/tools/wine-env.sh"

lumidor_install_deps || exit 1
lumidor_build "$ROOT" win || exit 1

WORK=$(mktemp -d /tmp/lumidor-shots.XXXXXX)
LW_LOG_DIR=$WORK/logs
lw_init "$WORK"
PREFIX=
cleanup() {
    [ -n "$PREFIX" ] && lw_teardown "$PREFIX"
    lw_xvfb_stop
    rm -rf "$WORK"
}
trap cleanup EXIT

lw_xvfb_start "${LUMIDOR_DISPLAY_FROM:-120}" || exit 1
for language in deutsch english; do
    PREFIX=$WORK/prefix-$language
    lw_make_template "$PREFIX" win10 || exit 1
    lw_setup_lumidor "$PREFIX" "$(lw_winpath "$ROOT/dist")" "$language" || exit 1
    lw_warm_up "$PREFIX" "$ROOT/build/win/tests/win/lumidor_test_keeper.exe" || exit 1
    mkdir -p "$WORK/out"
    lw_wine "$PREFIX" env LUMIDOR_EXE="$ROOT/dist/Lumidor.exe" timeout -k 10 300 \
        wine "$ROOT/build/win/tests/win/lumidor_config_shots.exe" "$(lw_winpath "$WORK/out")" "$language" \
        >"$LW_LOG_DIR/shots-$language.txt" 2>&1 </dev/null
    tr -d '\r' <"$LW_LOG_DIR/shots-$language.txt"
    lw_teardown "$PREFIX"
    PREFIX=
done
for bmp in "$WORK"/out/*.bmp; do
    convert "$bmp" "$ROOT/docs/$(basename "$bmp" .bmp).png"
    echo "docs/$(basename "$bmp" .bmp).png"
done
