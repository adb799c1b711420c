#!/usr/bin/env bash
# Builds Lumidor and runs it under Wine in a persistent prefix (.wine-run/)
# that is set up as the installer would set up a machine: the program in
# C:\Program Files\ZEMTA\Lumidor\, the machine key with "Directory" and
# "Language", and the user files folder in Documents.
#
# Uses $DISPLAY when it works, otherwise starts its own Xvfb and says which
# display it is (look at it with tools/screenshot.sh or a VNC server).
# Ctrl-C ends Lumidor as a log-off would (it saves its settings), and
# everything started here is taken down when Lumidor ends.
#
#   ./run.sh [deutsch|english|...]     the language (default deutsch)
set -u

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$ROOT" || exit 1
# shellcheck source=tools/setup-deps.sh
. "$ROOT/tools/setup-deps.sh"
# shellcheck source=tools/wine-env.sh
. "$ROOT/tools/wine-env.sh"

LANGUAGE=${1:-deutsch}
RUN=$ROOT/.wine-run
PREFIX=$RUN/prefix
# shellcheck disable=SC1003 # a Windows path ending in a backslash
PROGRAM_FOLDER_WIN='C:\Program Files\ZEMTA\Lumidor\'
LUMIDOR_PID=

lumidor_install_deps || exit 1
echo "Building (log: build/win.log) ..."
lumidor_build "$ROOT" win || exit 1

LW_LOG_DIR=$RUN/logs
lw_init "$RUN"

cleanup() {
    trap - INT TERM HUP EXIT
    if [ -n "$LUMIDOR_PID" ] && kill -0 "$LUMIDOR_PID" 2>/dev/null; then
        echo "Ending Lumidor ..."
        lw_wine "$PREFIX" timeout 15 wine "${PROGRAM_FOLDER_WIN}lumidor-send.exe" endsession \
            >>"$LW_LOG_DIR/run.log" 2>&1 </dev/null
        if kill -0 "$LUMIDOR_PID" 2>/dev/null; then
            kill "$LUMIDOR_PID" 2>/dev/null
        fi
        wait "$LUMIDOR_PID" 2>/dev/null
    fi
    if [ -d "$PREFIX" ]; then
        # Wine would start an autostart entry at its next boot.
        lw_wine "$PREFIX" wine reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' \
            /v Lumidor /f >>"$LW_LOG_DIR/run.log" 2>&1 </dev/null
        lw_teardown "$PREFIX" keep
    fi
    lw_xvfb_stop
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if [ -n "${DISPLAY:-}" ] && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    LW_DISPLAY=$DISPLAY
else
    lw_xvfb_start 77 || exit 1
    echo "No usable DISPLAY: Lumidor runs on Xvfb display $LW_DISPLAY"
    echo "  screenshot: tools/screenshot.sh $LW_DISPLAY shot.png"
    echo "  pointer:    DISPLAY=$LW_DISPLAY xdotool mousemove 400 300"
fi

if [ ! -f "$PREFIX/system.reg" ]; then
    echo "Making the Wine prefix $PREFIX (once) ..."
    lw_make_template "$PREFIX" win10 || exit 1
fi

# Install: the whole of dist/ into the program folder, then what the
# installer writes.
PROGRAM_FOLDER=$PREFIX/drive_c/Program\ Files/ZEMTA/Lumidor
mkdir -p "$PROGRAM_FOLDER"
cp -a "$ROOT/dist/." "$PROGRAM_FOLDER/"
lw_setup_lumidor "$PREFIX" "$PROGRAM_FOLDER_WIN" "$LANGUAGE" || exit 1

echo "Starting Lumidor (Wine output: .wine-run/logs/lumidor.log); Ctrl-C ends it."
lw_wine_bg "$PREFIX" wine "${PROGRAM_FOLDER_WIN}Lumidor.exe" >"$LW_LOG_DIR/lumidor.log" 2>&1 </dev/null
LUMIDOR_PID=$LW_BG_PID
wait "$LUMIDOR_PID"
echo "Lumidor ended with exit code $?."
