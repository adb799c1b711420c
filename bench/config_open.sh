#!/usr/bin/env bash
# How fast the configuration windows appear under Wine: from the
# open-configuration command to the visible sheet, and from the process
# start to the visible splash window; one warm-up, then RUNS runs (default
# 5) of each, with their medians.
#
#   bench/config_open.sh        prints every run and the two median lines
set -u
# shellcheck source=wine-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

out=$LW_LOG_DIR/config_open.txt
lw_wine "$PREFIX" env LUMIDOR_EXE="$LUMIDOR_EXE" timeout -k 10 600 \
    wine "$WIN_TESTS/lumidor_bench_config.exe" --runs "${RUNS:-5}" >"$out" 2>&1 </dev/null
rc=$?
tr -d '\r' <"$out"
exit $rc
