# shellcheck shell=bash
# Sourced by test.sh and run.sh: installs the Debian packages the build and
# the Wine test runs need, when they are missing.
#
#   lumidor_install_deps     checks every package with dpkg -s, then runs
#                            apt-get update once and installs the missing
#                            ones without recommended packages.

LUMIDOR_DEB_PACKAGES=(
    cmake ninja-build g++ libgtest-dev libbenchmark-dev googletest
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 fonts-wine xvfb xdotool imagemagick librsvg2-bin x11-utils
    mdbtools clang nsis python3
)

lumidor_install_deps() {
    local missing=() pkg
    for pkg in "${LUMIDOR_DEB_PACKAGES[@]}"; do
        dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        lumidor_install_clang_runtime
        return
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "error: not root and no sudo; install these packages: ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo -n)
    fi
    local log
    log=$(mktemp /tmp/lumidor-apt.XXXXXX)
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update >"$log" 2>&1 </dev/null; then
        tail -n 20 "$log" >&2
        rm -f "$log"
        echo "error: apt-get update failed" >&2
        return 1
    fi
    if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
            "${missing[@]}" >"$log" 2>&1 </dev/null; then
        tail -n 20 "$log" >&2
        rm -f "$log"
        echo "error: apt-get install failed" >&2
        return 1
    fi
    rm -f "$log"
    lumidor_install_clang_runtime
}

# The sanitizer and libFuzzer runtime of the installed clang: the package
# libclang-rt-N-dev of its major version N (older releases keep it in
# libclang-common-N-dev, which clang itself brings).
lumidor_install_clang_runtime() {
    local major pkg sudo=()
    command -v clang >/dev/null 2>&1 || return 0
    major=$(clang -dumpversion | cut -d. -f1)
    pkg=libclang-rt-$major-dev
    dpkg -s "$pkg" >/dev/null 2>&1 && return 0
    [ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
    if [ -z "$(apt-cache policy "$pkg" 2>/dev/null | grep 'Candidate: [0-9]')" ]; then
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update >/dev/null 2>&1 </dev/null
    fi
    if [ -z "$(apt-cache policy "$pkg" 2>/dev/null | grep 'Candidate: [0-9]')" ]; then
        return 0
    fi
    echo "Installing the runtime of clang $major: $pkg"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$pkg" \
        >/dev/null 2>&1 </dev/null || echo "warning: $pkg could not be installed; the fuzzers will be skipped" >&2
    return 0
}

# Configures and builds the host tree (build/host) and the Windows tree
# (build/win, which puts Lumidor.exe into dist/). $1 is the repository root.
# Build output goes to build/*.log; on failure the end of it is shown.
lumidor_build() {
    local root=$1 which=$2 dir log
    case $which in
    host)
        dir=$root/build/host
        log=$root/build/host.log
        mkdir -p "$root/build"
        {
            cmake -S "$root" -B "$dir" -G Ninja &&
                ninja -C "$dir" -j2
        } >"$log" 2>&1 </dev/null
        ;;
    win)
        dir=$root/build/win
        log=$root/build/win.log
        mkdir -p "$root/build"
        {
            cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" &&
                ninja -C "$dir" -j2
        } >"$log" 2>&1 </dev/null
        ;;
    *)
        echo "lumidor_build: unknown tree '$which'" >&2
        return 2
        ;;
    esac
    local rc=$?
    if [ $rc -ne 0 ]; then
        echo "error: the $which build failed; end of $log:" >&2
        tail -n 40 "$log" >&2
    fi
    return $rc
}
