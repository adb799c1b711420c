# shellcheck shell=bash
# Sourced by the Wine benchmarks: builds the Windows tree and brings up a
# private Wine session (Xvfb, prefix with Lumidor's registry keys, warm
# wineserver and keeper) that is taken down when the script ends.
#
# After sourcing: ROOT, PREFIX, WIN_TESTS (the test and bench programs),
# LUMIDOR_EXE, and the lw_* functions of tools/wine-env.sh.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../tools/setup-deps.sh
. "$ROOT/tools/setup-deps.sh"
# shellcheck source=../tools/wine-env.sh
. "$ROOT/tools/wine-env.sh"

lumidor_install_deps || exit 1
lumidor_build "$ROOT" win || exit 1

WIN_TESTS=$ROOT/build/win/tests/win
# shellcheck disable=SC2034 # used by the scripts that source this
LUMIDOR_EXE=$ROOT/dist/Lumidor.exe
BENCH_WORK=$(mktemp -d /tmp/lumidor-bench.XXXXXX)
PREFIX=$BENCH_WORK/prefix
LW_LOG_DIR=$ROOT/build/bench-logs
mkdir -p "$LW_LOG_DIR"
lw_init "$BENCH_WORK"

bench_cleanup() {
    trap - EXIT
    lw_teardown "$PREFIX"
    lw_xvfb_stop
    rm -rf "$BENCH_WORK"
}
trap bench_cleanup EXIT
trap 'exit 130' INT TERM HUP

# BENCH_DISPLAY (or LW_FIRST_DISPLAY): the first display number to try
# (several users share the machine).
lw_xvfb_start "${BENCH_DISPLAY:-${LW_FIRST_DISPLAY:-77}}" || exit 1
lw_make_template "$PREFIX" win10 || exit 1
lw_setup_lumidor "$PREFIX" "$(lw_winpath "$ROOT/dist")" deutsch || exit 1
lw_warm_up "$PREFIX" "$WIN_TESTS/lumidor_test_keeper.exe" || exit 1
