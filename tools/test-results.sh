# shellcheck shell=bash
# Sourced by test.sh: counts results from GoogleTest XML reports and from
# ctest's JUnit report, without anything beyond awk and grep.

# lr_gtest_counts FAILED_NAMES_FILE XML...: prints "passed failed skipped"
# over all test cases of the reports and appends "Suite.Name" of every
# failed case to FAILED_NAMES_FILE.
lr_gtest_counts() {
    local names=$1
    shift
    if [ $# -eq 0 ]; then
        echo "0 0 0"
        return
    fi
    awk -v failfile="$names" '
        function finish() {
            if (!open) return
            if (failed) { nf++; print cls "." name >> failfile }
            else if (skipped) ns++
            else np++
            open = 0
        }
        /<testcase / {
            finish()
            open = 1; failed = 0
            name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
            cls = ""
            if (match($0, /classname="[^"]*"/)) cls = substr($0, RSTART + 11, RLENGTH - 12)
            skipped = ($0 ~ /result="skipped"/ || $0 ~ /status="notrun"/)
            if ($0 ~ /\/>[ \t\r]*$/) finish()
            next
        }
        /<failure/ { failed = 1 }
        /<\/testcase>/ { finish() }
        END { finish(); print np + 0, nf + 0, ns + 0 }
    ' "$@"
}

# lr_ctest_counts FAILED_NAMES_FILE FILE: prints "passed failed skipped"
# over the test cases of a ctest JUnit report (ctest --output-junit) and
# appends the name of every failed case to FAILED_NAMES_FILE. With
# gtest_discover_tests every GoogleTest case is one ctest test.
lr_ctest_counts() {
    local names=$1 file=$2
    if [ ! -s "$file" ]; then
        echo "0 0 0"
        return
    fi
    awk -v failfile="$names" '
        /<testcase / {
            name = ""
            if (match($0, / name="[^"]*"/)) name = substr($0, RSTART + 7, RLENGTH - 8)
            status = ""
            if (match($0, /status="[^"]*"/)) status = substr($0, RSTART + 8, RLENGTH - 9)
            if (status == "run") np++
            else if (status == "fail") { nf++; print name >> failfile }
            else ns++
        }
        END { print np + 0, nf + 0, ns + 0 }
    ' "$file"
}

# lr_gtest_failure_text LOG [LINES]: the last LINES lines (default 25) that
# each failed test of a GoogleTest log printed between its "[ RUN ]" and
# its "[ FAILED ]", Wine's own fixme/trace lines left out; so that a failure
# can be read from the summary of a run whose logs are gone.
lr_gtest_failure_text() {
    local log=$1 keep=${2:-25}
    [ -s "$log" ] || return 0
    tr -d '\r' <"$log" | awk -v keep="$keep" '
        /^\[ RUN      \] / { n = 0; test = substr($0, 14); next }
        /^\[       OK \] / { n = 0; test = ""; next }
        /^\[  FAILED  \] / {
            if (test != "" && index($0, test) == 14) {
                print "  -- " test
                first = n > keep ? n - keep + 1 : 1
                for (i = first; i <= n; i++) print "     " buf[i]
                test = ""; n = 0
            }
            next
        }
        test != "" && !/^[0-9a-f]+:(fixme|trace|warn):/ && !/^(fixme|trace|warn):/ { buf[++n] = $0 }
    '
}
