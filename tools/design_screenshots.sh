#!/usr/bin/env bash
# Photographs the menu of the running program in every design for the
# README: docs/designs-<design>.png, zoom step 1, the menu in a row with the
# left click selected (pressed) and the pointer resting on the right-click
# button (hover), the other buttons normal. Each picture is the menu frame
# alone, cut from a private Xvfb screen with nothing else on it.
#
#   tools/design_screenshots.sh [DESIGN...]     (default: all four)
#
# Needs the Windows build in dist/ (lumidor_build "$PWD" win). Everything it
# starts (Xvfb, Wine prefix under /tmp) is taken down when it ends.
set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT" || exit 1
# shellcheck source=tools/wine-env.sh
. "$ROOT/tools/wine-env.sh"

DESIGNS=("$@")
[ ${#DESIGNS[@]} -gt 0 ] || DESIGNS=(Standard Maus Punkte Kontrast)
WORK=$(mktemp -d /tmp/lumidor-shots.XXXXXX)
PREFIX=$WORK/prefix
LUMIDOR_PID=
LW_SCREEN=1024x768x24
lw_init "$WORK"

SEND=$(lw_winpath "$ROOT/dist/lumidor-send.exe")

cleanup() {
    if [ -n "$LUMIDOR_PID" ] && kill -0 "$LUMIDOR_PID" 2>/dev/null; then
        kill "$LUMIDOR_PID" 2>/dev/null
        wait "$LUMIDOR_PID" 2>/dev/null
    fi
    lw_teardown "$PREFIX"
    lw_xvfb_stop
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

lw_xvfb_start 91 || exit 1
lw_make_template "$PREFIX" win10 || exit 1
lw_setup_lumidor "$PREFIX" "$(lw_winpath "$ROOT/dist")" deutsch || exit 1
SETTINGS="$(lw_user_folder "$PREFIX" Documents)/Lumidor User Files/SETTINGS2.DAT"

# shot FILE: the frame's part of the screen (the pointer is never in it).
shot() {
    import -window root -display "$LW_DISPLAY" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$1"
}

# settle FILE: shots until three in a row are the same, the last in FILE.
settle() {
    local next=${1%.png}-next.png same=0
    shot "$1"
    for _ in $(seq 1 100); do
        sleep 0.1
        shot "$next"
        if cmp -s "$1" "$next"; then same=$((same + 1)); else same=0; fi
        mv "$next" "$1"
        [ $same -ge 3 ] && return 0
    done
    echo "error: the menu does not come to rest" >&2
    return 1
}

for design in "${DESIGNS[@]}"; do
    # A row at step 1 with the default buttons; a dwell of 5 s (the most
    # the settings allow, made longer below) and no progress bar.
    printf '[COMMON]\r\nDesignName=%s\r\nZoom=1\r\nViewMode=1\r\nDlgPosX=200\r\nDlgPosY=200\r\nAutoClickTime=5000\r\nbAutoClickPreView=0\r\nbClickBeep=0\r\n' \
        "$design" >"$SETTINGS"
    DISPLAY=$LW_DISPLAY xdotool mousemove 1000 740
    lw_wine_bg "$PREFIX" wine "$(lw_winpath "$ROOT/dist/Lumidor.exe")" \
        >"$LW_LOG_DIR/lumidor-$design.log" 2>&1 </dev/null
    LUMIDOR_PID=$LW_BG_PID
    frame=
    for _ in $(seq 1 300); do
        frame=$(DISPLAY=$LW_DISPLAY xdotool search --onlyvisible --name '^ZEMTA Lumidor$' 2>/dev/null | head -1)
        [ -n "$frame" ] && break
        kill -0 "$LUMIDOR_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$frame" ]; then
        echo "error: no menu frame for $design (log: $LW_LOG_DIR/lumidor-$design.log)" >&2
        exit 1
    fi
    # The pointer will rest on a button for as long as the shots take.
    lw_wine "$PREFIX" wine "$SEND" dwell 60000 >/dev/null 2>&1 </dev/null
    lw_wine "$PREFIX" wine "$SEND" action 1 >/dev/null 2>&1 </dev/null
    eval "$(DISPLAY=$LW_DISPLAY xdotool getwindowgeometry --shell "$frame")"
    settle "$WORK/pressed.png" || exit 1
    # The menu is 226 x 34 pixels at step 1 (buttons of 30 from x = 2, the
    # right-click button fifth), centred in the frame's width and at its
    # bottom edge inside a border as wide as the side ones.
    border=$(((WIDTH - 226) / 2))
    DISPLAY=$LW_DISPLAY xdotool mousemove "$((X + border + 2 + 4 * 30 + 15))" \
        "$((Y + HEIGHT - border - 34 + 2 + 15))"
    for _ in $(seq 1 100); do
        shot "$WORK/hover.png"
        cmp -s "$WORK/hover.png" "$WORK/pressed.png" || break
        sleep 0.1
    done
    settle "$WORK/hover.png" || exit 1
    cp "$WORK/hover.png" "$ROOT/docs/designs-$design.png"
    echo "docs/designs-$design.png: ${WIDTH} x ${HEIGHT}"
    lw_wine "$PREFIX" timeout 15 wine "$SEND" endsession >/dev/null 2>&1 </dev/null
    wait "$LUMIDOR_PID"
    LUMIDOR_PID=
done
