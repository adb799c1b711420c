#!/usr/bin/env bash
# The optimised host figures of docs/performance.md (Google Benchmark):
#   - one rebuild of every button picture for each zoom step
#     (bench_scale_pictures), Release build (build/host-release);
#   - loading the texts of one language from LANGUAGE.DAT
#     (bench_language_texts), -O2 build (build/host-o2).
# Both trees without the sanitizers; the everyday host tree (build/host) is
# left alone.
#
#   bench/host-release.sh [BENCHMARK OPTIONS...]
set -u
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../tools/setup-deps.sh
. "$ROOT/tools/setup-deps.sh"
lumidor_install_deps || exit 1

# build_tree DIR TARGET CMAKE_ARGS...: configures and builds one target.
build_tree() {
    local dir=$1 target=$2 log
    shift 2
    log=$dir.log
    mkdir -p "$ROOT/build"
    if ! { cmake -S "$ROOT" -B "$dir" -G Ninja -DLUMIDOR_SANITIZE=OFF "$@" &&
        ninja -C "$dir" -j2 "$target"; } >"$log" 2>&1 </dev/null; then
        echo "error: building $target failed; end of $log:" >&2
        tail -n 30 "$log" >&2
        return 1
    fi
    if [ ! -x "$dir/tests/host/$target" ]; then
        echo "error: $target was not built (is libbenchmark-dev installed?)" >&2
        return 1
    fi
}

build_tree "$ROOT/build/host-release" bench_scale_pictures -DCMAKE_BUILD_TYPE=Release || exit 1
build_tree "$ROOT/build/host-o2" bench_language_texts -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS=-O2 || exit 1

echo "== picture rebuild, Release"
"$ROOT/build/host-release/tests/host/bench_scale_pictures" "$@" || exit 1
echo "== language texts, -O2"
"$ROOT/build/host-o2/tests/host/bench_language_texts" "$@"
