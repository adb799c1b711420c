#!/usr/bin/env bash
# Takes the pictures of the README's "Using Lumidor" section from the running
# program under Wine, driven only by resting the pointer (xdotool moves it;
# every click is Lumidor's own dwell click):
#
#   docs/menu-right-click.png   default settings: right click chosen on the
#                               menu, then a rest in Notepad opens its menu
#   docs/usage-start.png        the menu after start: nothing chosen
#   docs/usage-hover.png        the pointer resting on left click
#   docs/usage-selected.png     left click chosen (drawn pressed)
#   docs/usage-paused.png       rested on it again: paused
#   docs/usage-drag.png         a drag holding the button in Notepad
#   docs/usage-tray.png         the tray icon (doubled in size)
#   docs/usage-tray-menu.png    its menu, opened by a dwelled right click
#   docs/usage-quit.png         the quit question
#
#   tools/usage_screenshots.sh
#
# Runs inside a Wine virtual desktop (taskbar with tray, topmost windows kept
# on top) on a private Xvfb screen of 1024 x 768. Needs the Windows build in
# dist/. Everything it starts is taken down when it ends.
set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT" || exit 1
# shellcheck source=tools/wine-env.sh
. "$ROOT/tools/wine-env.sh"

WORK=$(mktemp -d /tmp/lumidor-usage.XXXXXX)
PREFIX=$WORK/prefix
DOCS=$ROOT/docs
# shellcheck disable=SC2034 # read by lw_xvfb_start
LW_SCREEN=1024x768x24
DESKTOP=LumidorDocs
lw_init "$WORK"

cleanup() {
    lw_teardown "$PREFIX"
    lw_xvfb_stop
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# fail MESSAGE: reports, keeps the screen as it was, and ends.
fail() {
    import -window root -display "$LW_DISPLAY" /tmp/lumidor-usage-failed.png 2>/dev/null
    echo "error: $* (screen: /tmp/lumidor-usage-failed.png)" >&2
    exit 1
}

x() { DISPLAY=$LW_DISPLAY xdotool "$@"; }

# in_desktop PROGRAM ARGS...: starts a Windows program in the virtual desktop
# (explorer returns at once when the desktop exists already).
in_desktop() {
    lw_wine "$PREFIX" wine explorer "/desktop=$DESKTOP,1024x768" "$@" \
        >>"$LW_LOG_DIR/desktop.log" 2>&1 </dev/null &
}

# shot OUT [GEOMETRY]: the screen, or the part WxH+X+Y of it.
shot() {
    if [ $# -gt 1 ]; then
        import -window root -display "$LW_DISPLAY" -crop "$2" +repage "$1"
    else
        import -window root -display "$LW_DISPLAY" "$1"
    fi
}

# pixel X Y: the colour at X, Y as #RRGGBB.
pixel() {
    import -window root -display "$LW_DISPLAY" -crop "1x1+$1+$2" +repage -depth 8 txt:- |
        sed -n '2s/.*\(#[0-9A-F]\{6\}\).*/\1/p'
}

# wait_pixel X Y COLOUR [not]: until the pixel has (or, with "not", has no
# longer) that colour; 30 s at most.
wait_pixel() {
    local c
    for _ in $(seq 1 300); do
        c=$(pixel "$1" "$2")
        if [ "${4:-}" = not ]; then [ "$c" != "$3" ] && return 0; else [ "$c" = "$3" ] && return 0; fi
        sleep 0.1
    done
    return 1
}

# changed GEOMETRY REF: until that part of the screen differs from REF; 30 s
# at most (the dwell time here is 4 s).
changed() {
    local now=$WORK/changed.png
    for _ in $(seq 1 300); do
        shot "$now" "$1"
        cmp -s "$now" "$2" || return 0
        sleep 0.1
    done
    return 1
}

# settle OUT GEOMETRY [N]: shots 100 ms apart until N (default 3) in a row
# after the first are the same, the last in OUT.
settle() {
    local next=$WORK/settle-next.png same=0
    shot "$1" "$2"
    for _ in $(seq 1 150); do
        sleep 0.1
        shot "$next" "$2"
        if cmp -s "$1" "$next"; then same=$((same + 1)); else same=0; fi
        mv "$next" "$1"
        [ $same -ge "${3:-3}" ] && return 0
    done
    return 1
}

# rest X Y WATCH OUT [SHOT]: moves the pointer to X, Y and lets it rest there;
# what the move changes at once (a hover ring going or coming) is drawn
# well within 1.5 s, less than half the dwell time (a settling by
# repeated shots could outlast the dwell on a loaded machine), then the part
# WATCH of the screen must change again (the dwell's result) and come to
# rest. OUT gets the part SHOT (default WATCH) then.
rest() {
    local before=$WORK/before.png
    x mousemove "$1" "$2"
    sleep 1.5
    shot "$before" "$3"
    changed "$3" "$before" || fail "nothing changed after resting at $1,$2"
    settle "$WORK/after.png" "$3" || fail "the screen does not come to rest after the dwell at $1,$2"
    shot "$4" "${5:-$3}"
}

settings_file() {
    printf '%s' "$(lw_user_folder "$PREFIX" Documents)/Lumidor User Files/SETTINGS2.DAT"
}

# start_lumidor: starts the program and waits for its menu (its background
# colour at MENU_PROBE).
start_lumidor() {
    in_desktop "$(lw_winpath "$ROOT/dist/Lumidor.exe")"
    wait_pixel "${MENU_PROBE[@]}" '#C6C6C5' || fail "the menu did not appear"
}

lw_xvfb_start 170 || exit 1
lw_make_template "$PREFIX" win10 || exit 1
lw_setup_lumidor "$PREFIX" "$(lw_winpath "$ROOT/dist")" deutsch || exit 1

printf 'Lumidor klickt, wenn der Zeiger ruht.\r\nZiehen: auf dem Anfang ruhen, zum Ende fahren, dort ruhen.\r\nDritte Zeile.\r\n' \
    >"$WORK/Beispiel.txt"
x mousemove 900 500
in_desktop notepad "$(lw_winpath "$WORK/Beispiel.txt")"
# Notepad's text area, white, under its menu bar.
wait_pixel 400 300 '#FFFFFF' || fail "Notepad did not appear"
sleep 1

# A dwell time of 4 s (the default is 1.5 s) leaves a loaded machine time
# for the shots between a move and the click.
#
# First run: a row at zoom step 3 (buttons of 40 pixels) beside Notepad's text.
# The frame is 302 x 66 at 560, 60; the menu inside it starts at 563, 79.
printf '[COMMON]\r\nZoom=3\r\nViewMode=1\r\nDlgPosX=560\r\nDlgPosY=60\r\nbAutoClickPreView=0\r\nAutoClickTime=4000\r\n' >"$(settings_file)"
FRAME=302x66+560+60
MENU_PROBE=(564 80)
button_x() { echo $((563 + 2 + $1 * 40 + 20)); }
BUTTON_Y=$((79 + 2 + 20))
x mousemove 900 500
start_lumidor
settle "$DOCS/usage-start.png" "$FRAME" || fail "the menu does not come to rest"
# Onto left click: first the ring, after the dwell time the pressed picture.
x mousemove "$(button_x 0)" "$BUTTON_Y"
changed "$FRAME" "$DOCS/usage-start.png" || fail "no hover picture"
settle "$DOCS/usage-hover.png" "$FRAME" || fail "the hover does not come to rest"
changed "$FRAME" "$DOCS/usage-hover.png" || fail "left click was not chosen"
settle "$DOCS/usage-selected.png" "$FRAME" || fail "the menu does not come to rest"
# A small move on the same button, out of the tolerance square, and a rest.
rest $(($(button_x 0) + 14)) "$BUTTON_Y" "$FRAME" "$DOCS/usage-paused.png"

# A drag in Notepad: choose it, rest on the start of the text until the
# drag button blinks (the button is held), move to the end of the
# selection, photograph, rest there until the blinking stops (released).
rest "$(button_x 2)" "$BUTTON_Y" "$FRAME" "$WORK/drag-chosen.png"
x mousemove 9 55
sleep 1.5
shot "$WORK/drag-off.png" "$FRAME"
changed "$FRAME" "$WORK/drag-off.png" || fail "the drag did not start"
for p in "120 58" "200 66" "250 71"; do
    # shellcheck disable=SC2086
    x mousemove $p
    sleep 0.1
done
sleep 0.3
shot "$WORK/drag.png"
convert "$WORK/drag.png" -crop 870x90+0+42 +repage "$DOCS/usage-drag.png"
settle "$WORK/drag-end.png" "$FRAME" 8 || fail "the drag did not end"

shot "$WORK/tray.png" 48x20+976+748
convert "$WORK/tray.png" -filter point -resize 200% "$DOCS/usage-tray.png"
# The tray: choose right click, rest on the icon at the right end of the
# taskbar, then rest on "Lumidor beenden".
rest "$(button_x 4)" "$BUTTON_Y" "$FRAME" "$WORK/right-chosen.png"
rest 1012 757 200x70+824+698 "$DOCS/usage-tray-menu.png"
# The quit question, centred on the screen.
rest 955 749 332x198+346+286 "$DOCS/usage-quit.png"
# "Ja" wants a left click: choose it, then rest on "Ja".
rest "$(button_x 0)" "$BUTTON_Y" "$FRAME" "$WORK/left-chosen.png"
x mousemove 414 455
wait_pixel "${MENU_PROBE[@]}" '#C6C6C5' not || fail "Lumidor did not end after Ja"

# Second run, the default settings (a column at zoom step 5 at 34, 28) without
# the progress bar, which would stand in the pictures: choose right click by
# resting on it, then rest in Notepad. The right-click button is the fifth
# of 60 pixels; the menu's top left corner lies at the probe minus one.
printf '[COMMON]\r\nbAutoClickPreView=0\r\nAutoClickTime=4000\r\n' >"$(settings_file)"
MENU_PROBE=(38 48)
start_lumidor
rest $((37 + 2 + 30)) $((47 + 2 + 4 * 60 + 30)) 60x60+39+289 "$WORK/right.png"
# Notepad's menu opens right of and below the pointer.
rest 420 300 60x40+425+305 "$DOCS/menu-right-click.png" 520x500+0+0

echo "pictures in docs/: menu-right-click.png usage-*.png"
