#!/usr/bin/env bash
# Screenshots of the appearance page in each view mode and of the key
# capture dialog, for docs/: runs the appearance tests of build/win under
# Wine on a display of its own and takes a picture whenever a test asks
# for one (LUMIDOR_SHOT_DIR). Cropped to the windows, written to docs/.
#   tools/appearance_screenshots.sh [FIRST_DISPLAY]
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/tools/wine-env.sh"
WORK=$(mktemp -d /tmp/lumidor-shots.XXXXXX)
SHOTS=$WORK/shots
mkdir -p "$SHOTS"
lw_init "$WORK"
trap 'lw_teardown "$WORK/prefix"; lw_xvfb_stop; rm -rf "$WORK"' EXIT

lw_xvfb_start "${1:-130}" || exit 1
lw_make_template "$WORK/prefix" win10 || exit 1
lw_warm_up "$WORK/prefix" "$ROOT/build/win/tests/win/lumidor_test_keeper.exe" || exit 1
lw_wine_bg "$WORK/prefix" env LUMIDOR_SHOT_DIR="$(lw_winpath "$SHOTS")" \
    wine "$ROOT/build/win/tests/win/lumidor_appearance_tests.exe" \
    --gtest_filter='*EachViewMode*:*KeyCaptured*' >"$WORK/tests.log" 2>&1 </dev/null
tests=$LW_BG_PID
while kill -0 "$tests" 2>/dev/null; do
    for req in "$SHOTS"/*.req; do
        [ -e "$req" ] || continue
        name=$(basename "$req" .req)
        import -window root -display "$LW_DISPLAY" "$SHOTS/$name.png"
        # Everything but the empty black screen around the windows.
        convert "$SHOTS/$name.png" -trim +repage "$ROOT/docs/$name.png"
        rm -f "$req"
        echo "docs/$name.png"
    done
    sleep 0.1
done
grep -E "PASSED|FAILED" "$WORK/tests.log"
