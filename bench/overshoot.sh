#!/usr/bin/env bash
# How late the dwell click comes after the dwell time, under Wine: the
# benchmark program rests the pointer DWELLS times (default 30) with the
# dwell time DWELL_MS (default 1500, Lumidor's default) and measures from the
# pointer move to the button-down in its own window.
#
#   bench/overshoot.sh          prints every dwell and a closing summary line
set -u
# shellcheck source=wine-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

out=$LW_LOG_DIR/overshoot.txt
lw_wine "$PREFIX" env LUMIDOR_EXE="$LUMIDOR_EXE" timeout -k 10 600 \
    wine "$WIN_TESTS/lumidor_bench_overshoot.exe" --dwells "${DWELLS:-30}" \
    --dwell-ms "${DWELL_MS:-1500}" >"$out" 2>&1 </dev/null
rc=$?
tr -d '\r' <"$out"
exit $rc
