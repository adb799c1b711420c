#!/usr/bin/env bash
# Where a start of Lumidor spends its time under Wine: one start with Wine's
# time stamps on every library load (WINEDEBUG=+timestamp,+loaddll), printed
# relative to the first line of the process, with the step of the start-up
# each library belongs to left to the reader (see docs/performance.md).
# Lumidor is ended with lumidor-send endsession after RUN_SECONDS (default 4).
#
#   bench/start-trace.sh
set -u
# shellcheck source=wine-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

SEND=$WIN_TESTS/lumidor-send.exe
TRACE=$LW_LOG_DIR/start-trace.txt
USER_FILES=$(lw_user_folder "$PREFIX" "Documents/Lumidor User Files")
rm -f "$USER_FILES/SETTINGS2.DAT" "$USER_FILES/Lumidor.ini"

env WINEPREFIX="$PREFIX" HOME="$LW_HOME" WINEDEBUG=+timestamp,+loaddll WINEDLLOVERRIDES="$LW_DLL_OVERRIDES" \
    WINEARCH=win64 DISPLAY="$LW_DISPLAY" wine "$LUMIDOR_EXE" >/dev/null 2>"$TRACE" </dev/null &
pid=$!
sleep "${RUN_SECONDS:-4}"
lw_wine "$PREFIX" timeout 15 wine "$SEND" endsession >/dev/null 2>&1 </dev/null
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# Lines look like "1234.567:0124:0128:trace:loaddll:... Loaded L"C:\...\ole32.dll" at ...".
awk '/:loaddll:/ && /Loaded/ {
        split($1, t, ":"); time = t[1]
        if (first == "") first = time
        name = $0; sub(/.*Loaded L"/, "", name); sub(/".*/, "", name); sub(/.*\\/, "", name)
        printf "%8.1f ms  %s\n", (time - first) * 1000, name
    }' "$TRACE"
