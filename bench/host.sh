#!/usr/bin/env bash
# Cost of one polling tick of the dwell engine on the host (Google
# Benchmark), built in build/host.
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../tools/setup-deps.sh
. "$ROOT/tools/setup-deps.sh"
lumidor_install_deps || exit 1
lumidor_build "$ROOT" host || exit 1
bench=$ROOT/build/host/tests/host/bench_poll_tick
if [ ! -x "$bench" ]; then
    echo "error: $bench was not built (is libbenchmark-dev installed?)" >&2
    exit 1
fi
exec "$bench" "$@"
