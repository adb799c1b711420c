#!/usr/bin/env bash
# Builds Lumidor for the host and for Windows, runs the host unit tests with
# ctest, the design checks, and the Windows test programs under Wine on a
# private Xvfb display, and ends with one line "N passed, N failed[, N
# skipped]". A suite that runs no test counts as failed. Exits non-zero when
# anything failed.
#
# Needs no display and no standard input; installs missing Debian packages
# itself. Logs: build/test-logs/.
set -u

# GoogleTest reads GTEST_* from the environment (filters, repeats, shuffling,
# output): a caller's settings must not change what this run tests.
while read -r v; do unset "$v"; done < <(compgen -v GTEST_)

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$ROOT" || exit 1
# shellcheck source=tools/setup-deps.sh
. "$ROOT/tools/setup-deps.sh"
# shellcheck source=tools/wine-env.sh
. "$ROOT/tools/wine-env.sh"
# shellcheck source=tools/test-results.sh
. "$ROOT/tools/test-results.sh"

PASSED=0
FAILED=0
SKIPPED=0
FAILED_NAMES=()
FAILED_LOGS=()
STARTED=$(date +%s)

LOGS=$ROOT/build/test-logs
rm -rf "$LOGS"
mkdir -p "$LOGS"
WORK=$(mktemp -d /tmp/lumidor-test.XXXXXX)
TEMPLATE=$WORK/template
CURRENT_PREFIX=

cleanup() {
    [ -n "$CURRENT_PREFIX" ] && lw_teardown "$CURRENT_PREFIX"
    CURRENT_PREFIX=
    [ -d "$TEMPLATE" ] && lw_teardown "$TEMPLATE"
    lw_xvfb_stop
    rm -rf "$WORK"
}

abort() {
    trap - EXIT
    cleanup
    echo "interrupted"
    echo "$PASSED passed, $((FAILED + 1)) failed"
    exit 130
}
trap cleanup EXIT
trap abort INT TERM HUP

fail_step() {
    FAILED=$((FAILED + 1))
    FAILED_NAMES+=("$1")
    echo "FAILED: $1"
}

# add_counts "p f s" LABEL: adds one suite's counts to the totals.
add_counts() {
    local p f s
    read -r p f s <<<"$1"
    PASSED=$((PASSED + p))
    FAILED=$((FAILED + f))
    SKIPPED=$((SKIPPED + s))
    echo "$2: $p passed, $f failed, $s skipped"
}

echo "== dependencies"
if ! lumidor_install_deps; then
    fail_step "installing the build dependencies"
    trap - EXIT
    cleanup
    echo "$PASSED passed, $FAILED failed"
    exit 1
fi

echo "== host build"
HOST_OK=1
lumidor_build "$ROOT" host || { HOST_OK=0; fail_step "host build (build/host.log)"; }

echo "== Windows build"
WIN_OK=1
lumidor_build "$ROOT" win || { WIN_OK=0; fail_step "Windows build (build/win.log)"; }

if [ $HOST_OK = 1 ]; then
    echo "== host unit tests (ctest)"
    ctest --test-dir "$ROOT/build/host" -j2 --timeout 300 --output-on-failure --no-tests=error \
        --output-junit "$LOGS/host-ctest.xml" >"$LOGS/host-ctest.log" 2>&1 </dev/null
    ctest_rc=$?
    names=$LOGS/host-failed.txt
    : >"$names"
    read -r hp hf hs <<<"$(lr_ctest_counts "$names" "$LOGS/host-ctest.xml")"
    if [ $ctest_rc -ne 0 ] && [ "$hf" -eq 0 ]; then
        hf=1
        echo "ctest exited with $ctest_rc (see build/test-logs/host-ctest.log)" >>"$names"
    fi
    add_counts "$hp $hf $hs" "host (ctest)"
    while read -r n; do FAILED_NAMES+=("host: $n"); done <"$names"
fi

if [ $HOST_OK = 1 ]; then
    # A short run of each fuzzer over its seeds (tests/fuzz/campaign.sh runs
    # the long ones). Exit code 77 of the script: clang or libFuzzer missing.
    echo "== fuzzers (${LUMIDOR_FUZZ_SECONDS:-20} s each)"
    for target in $(bash "$ROOT/tests/fuzz/run_fuzz.sh" --targets); do
        name=fuzz_$target
        bash "$ROOT/tests/fuzz/run_fuzz.sh" "$target" "${LUMIDOR_FUZZ_SECONDS:-20}" \
            >"$LOGS/$name.log" 2>&1 </dev/null
        case $? in
        0) add_counts "1 0 0" "fuzz: $name" ;;
        77)
            add_counts "0 0 1" "fuzz: $name"
            grep -m1 '^skipped' "$LOGS/$name.log"
            ;;
        *)
            add_counts "0 1 0" "fuzz: $name"
            FAILED_NAMES+=("fuzz: $name (build/test-logs/$name.log)")
            ;;
        esac
    done
fi

# add_check NAME LOG RC: one pass/fail line for a check program that is not
# a GoogleTest suite (it prints its own "N passed, N failed").
add_check() {
    if [ "$3" -eq 0 ]; then
        add_counts "1 0 0" "$1"
    else
        add_counts "0 1 0" "$1"
        FAILED_NAMES+=("$1 (exit $3, build/test-logs/$2)")
    fi
}

if [ $HOST_OK = 1 ] && [ $WIN_OK = 1 ]; then
    # The built design library as the program loads it, its pictures
    # measured at every zoom step through the menu's own scaling.
    echo "== design check"
    python3 "$ROOT/tools/check_designs.py" --rc "$ROOT/build/win/designs/LumidorRes.rc" \
        --bmp-dir "$ROOT/build/win/designs" --dll "$ROOT/dist/LumidorRes.dll" \
        --scaler "$ROOT/build/host/design_scale" >"$LOGS/check_designs.log" 2>&1 </dev/null
    add_check "design: check_designs.py" check_designs.log $?
fi

run_wine_suite() {
    local exe=$1 name xml log rc names counts p f s
    name=$(basename "$exe" .exe)
    xml=$LOGS/$name.xml
    log=$LOGS/$name.log
    names=$LOGS/$name-failed.txt
    : >"$names"
    rm -f "$xml"
    CURRENT_PREFIX=$WORK/prefix-$name
    lw_prefix_copy "$TEMPLATE" "$CURRENT_PREFIX"
    if ! lw_warm_up "$CURRENT_PREFIX" "$KEEPER"; then
        lw_teardown "$CURRENT_PREFIX"
        CURRENT_PREFIX=
        fail_step "$name: Wine warm-up"
        return
    fi
    lw_wine "$CURRENT_PREFIX" env LUMIDOR_EXE="$ROOT/dist/Lumidor.exe" \
        timeout -k 10 900 wine "$exe" --gtest_output="xml:$(lw_winpath "$xml")" \
        >"$log" 2>&1 </dev/null
    rc=$?
    lw_teardown "$CURRENT_PREFIX"
    CURRENT_PREFIX=
    if [ -s "$xml" ]; then
        counts=$(lr_gtest_counts "$names" "$xml")
    else
        counts="0 0 0"
    fi
    read -r p f s <<<"$counts"
    if [ $rc -ne 0 ] && [ "$f" -eq 0 ]; then
        # Crashed or timed out before it could write its report.
        f=1
        echo "$name exited with $rc without a failure in its report" >>"$names"
    elif [ $((p + f + s)) -eq 0 ]; then
        # A program that ran no test proves nothing: no report, or an empty one.
        f=1
        echo "$name: its report holds no test case" >>"$names"
    fi
    add_counts "$p $f $s" "wine: $name"
    while read -r n; do FAILED_NAMES+=("$name: $n"); done <"$names"
    [ "$f" -gt 0 ] && FAILED_LOGS+=("$log")
}

# Loads LumidorRes.dll under Wine the way the program does and compares
# every bitmap with the BMP file it was built from.
run_design_dll_check() {
    local name=check_designs_dll rc
    CURRENT_PREFIX=$WORK/prefix-$name
    lw_prefix_copy "$TEMPLATE" "$CURRENT_PREFIX"
    if ! lw_warm_up "$CURRENT_PREFIX" "$KEEPER"; then
        lw_teardown "$CURRENT_PREFIX"
        CURRENT_PREFIX=
        fail_step "$name: Wine warm-up"
        return
    fi
    lw_wine "$CURRENT_PREFIX" timeout -k 10 300 wine "$ROOT/build/win/designs/$name.exe" \
        "$(lw_winpath "$ROOT/dist/LumidorRes.dll")" "$(lw_winpath "$ROOT/build/win/designs")" \
        >"$LOGS/$name.log" 2>&1 </dev/null
    rc=$?
    lw_teardown "$CURRENT_PREFIX"
    CURRENT_PREFIX=
    # It ends with "check_designs_dll: N passed, N failed": a run that checked
    # nothing fails.
    if [ $rc -eq 0 ] && ! grep -Eq '^check_designs_dll: [1-9][0-9]* passed, 0 failed' "$LOGS/$name.log"; then
        rc=1
    fi
    add_check "wine: $name" "$name.log" $rc
}

if [ $WIN_OK = 1 ]; then
    echo "== Windows tests under Wine"
    KEEPER=$ROOT/build/win/tests/win/lumidor_test_keeper.exe
    LW_LOG_DIR=$LOGS/wine
    # Every GoogleTest program of the Windows build is named *_tests.exe.
    mapfile -t suites < <(find "$ROOT/build/win" -name '*_tests.exe' -not -path '*/googletest/*' |
        sort)
    if [ ${#suites[@]} -eq 0 ]; then
        fail_step "no Windows test programs (*_tests.exe) in build/win"
    elif ! lw_init "$WORK" || ! lw_xvfb_start 77; then
        fail_step "starting Xvfb"
    else
        echo "Xvfb on $LW_DISPLAY"
        if ! lw_make_template "$TEMPLATE" win10 ||
            ! lw_setup_lumidor "$TEMPLATE" "$(lw_winpath "$ROOT/dist")" deutsch; then
            fail_step "making the Wine prefix (build/test-logs/wine)"
        else
            for exe in "${suites[@]}"; do
                run_wine_suite "$exe"
            done
            run_design_dll_check
        fi
    fi
fi

trap - EXIT
cleanup

if [ ${#FAILED_NAMES[@]} -gt 0 ]; then
    echo "== failed"
    printf '  %s\n' "${FAILED_NAMES[@]}"
    # What the failed tests printed, for a run whose logs are not kept.
    for log in "${FAILED_LOGS[@]}"; do lr_gtest_failure_text "$log"; done
    if [ -s "$LOGS/host-ctest.log" ] && grep -q '\*\*\*Failed\|\*\*\*Timeout' "$LOGS/host-ctest.log"; then
        lr_gtest_failure_text "$LOGS/host-ctest.log"
    fi
fi
echo "took $(($(date +%s) - STARTED)) s; logs in build/test-logs/"
if [ "$SKIPPED" -gt 0 ]; then
    echo "$PASSED passed, $FAILED failed, $SKIPPED skipped"
else
    echo "$PASSED passed, $FAILED failed"
fi
[ "$FAILED" -eq 0 ]
