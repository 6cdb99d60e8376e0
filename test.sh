#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the debug build's tests (engine, CLI, hostile inputs, the windows without a display);
#   2. the release build's installed tree and Debian package;
#   3. the debug suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. the fuzzer: its kept inputs as a test, then FUZZ_SECONDS (default 60) of fuzzing;
#   5. when mingw-w64 and Wine are installed (.ci/run installs them): the engine, the CLI
#      and the desktop program cross-built for Windows, their tests run under Wine.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

# clang and its runtime build the fuzzer. llvm puts llvm-symbolizer on the PATH, so that a
# sanitizer's or the fuzzer's report shows a stack with names: the sanitizers look for no
# other name, and llvm-14 alone has only llvm-symbolizer-14.
scripts/deps.sh --for test clang libclang-rt-14-dev llvm strace lintian
export QT_QPA_PLATFORM=offscreen
# What this run makes outside the build folders goes in one scratch folder, removed at its
# end: Qt's runtime files among them, which would otherwise stay in $TMPDIR/runtime-$USER.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"

passed=0
failed=0
skipped=0
step() { printf '\n== %s\n' "$*"; }
totals() { echo "test.sh: $passed passed, $1 failed, $skipped skipped"; }

# At most `width` characters of `text`, its middle put as "...": the start and the end of a
# test's name are what tell it from its neighbours.
fit() {
    local text="$1" width="$2"
    if [ "${#text}" -le "$width" ]; then
        printf '%s' "$text"
    else
        local head=$(((width - 3) / 2))
        printf '%s...%s' "${text:0:head}" "${text: -$((width - 3 - head))}"
    fi
}
# The progress of the build and of ctest in lines that fit 80 columns: a test's line as
# "12/178 NAME  Passed 0.01 s", without ctest's "Start" lines; a build step's line and a
# skipped test's name cut in the middle. Every other line (a failure's output, the compiler's messages) is shown whole. On
# a terminal the passed tests and build steps take one line, each written over the last.
short_lines() {
    local line shown count name status end over=false pending=false
    [ -t 1 ] && over=true
    local test_line='^ *([0-9]+/[0-9]+) Test +#[0-9]+: (.*) \.*(   |\*\*\*)([A-Z].*[^ ]) +([0-9.]+) sec$'
    while IFS= read -r line; do
        shown=""
        if [[ $line =~ ^\ *Start\ +[0-9]+:\  ]]; then
            continue
        elif [[ $line =~ $test_line ]]; then
            count="${BASH_REMATCH[1]}" name="${BASH_REMATCH[2]}" status="${BASH_REMATCH[4]}"
            end="  $status ${BASH_REMATCH[5]} s"
            shown="$count $(fit "$name" $((80 - ${#count} - 1 - ${#end})))$end"
        elif [[ $line =~ ^\[[0-9]+/[0-9]+\]\  ]]; then
            status=Passed
            shown="$(fit "$line" 80)"
        elif [[ $line =~ ^[[:space:]]+([0-9]+\ -\ .*)\ \(Skipped\)$ ]]; then
            # ctest's list of the tests that did not run; why follows, names whole.
            printf '  %s (Skipped)\n' "$(fit "${BASH_REMATCH[1]}" 68)"
            continue
        fi
        # A passed test or a build step, on a terminal: over the last one.
        if $over && [ -n "$shown" ] && [ "$status" = Passed ]; then
            printf '\r\033[K%s' "$shown"
            pending=true
            continue
        fi
        if $pending; then
            printf '\r\033[K'
            pending=false
        fi
        printf '%s\n' "${shown:-$line}"
    done
    if $pending; then
        printf '\n'
    fi
}

# Why each skipped test of a ctest run was skipped: from the output ctest logged for every
# test (build/PRESET/Testing/Temporary/LastTest.log), the message of each GoogleTest case
# that skipped itself (GTEST_SKIP), in a test of its own or among the cases of one program;
# else, for a test that ctest counted as skipped, the last line it wrote.
skip_reasons() {
    local log="$1" names="$2"
    [ -f "$log" ] || return 0
    awk -v names="$names" '
        function say(name, reason) {
            if (!said) print "Skipped, and why:"
            said = 1
            if (length(name) > 78) name = substr(name, 1, 37) "..." substr(name, length(name) - 37)
            print "  " name
            print "    " reason
        }
        BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; i++) skip[list[i]] = 1 }
        /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); test = $0; found = 0; last = ""; next }
        /^Output:$/ { inside = 1; next }
        /^<end of output>$/ {
            inside = 0
            if (!found && (test in skip)) say(test, last == "" ? "(it gave no reason)" : last)
            next
        }
        !inside { next }
        /: Skipped$/ { reason = ""; taking = 1; next }
        taking && /^\[  SKIPPED \] / {
            case_name = $4
            say(case_name, reason == "" ? "(it gave no reason)" : reason)
            found = 1; taking = 0; next
        }
        taking { reason = reason == "" ? $0 : reason " " $0; next }
        /[^ ]/ && !/^-+$/ { last = $0 }
    ' "$log"
}

# Runs ctest with a preset and adds its counts to the totals. A test that skips itself on
# purpose (ctest lists it as "(Skipped)") counts as skipped, not passed, and says why.
run_ctest() {
    local log
    log="$(mktemp)"
    set +e
    ctest --preset "$@" | tee "$log" | short_lines
    local status=${PIPESTATUS[0]}
    set -e
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    local names
    names=$(sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p' "$log")
    local skips=0
    [ -z "$names" ] || skips=$(printf '%s\n' "$names" | wc -l)
    rm -f "$log"
    skip_reasons "build/$1/Testing/Temporary/LastTest.log" "$names"
    if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=$((failed + BASH_REMATCH[1]))
        skipped=$((skipped + skips))
        passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1] - skips))
    fi
    if [ "$status" -ne 0 ]; then
        totals $((failed > 0 ? failed : 1))
        exit "$status"
    fi
}
# Builds a preset, its progress in short lines.
build_preset() {
    set +e
    cmake --build --preset "$@" | short_lines
    local status=${PIPESTATUS[0]}
    set -e
    [ "$status" -eq 0 ] || { totals 1; exit "$status"; }
}

step "Debug build and tests"
cmake --preset debug >/dev/null
build_preset debug
run_ctest debug

step "Release build: the installed tree and the Debian package"
cmake --preset release >/dev/null
build_preset release --target sorvale sorvale-cli compressed_docs
run_ctest release -R "^(install_tree|debian_package)$"

step "Sanitizer build and tests"
cmake --preset asan >/dev/null
build_preset asan
run_ctest asan

step "Fuzzer: kept inputs, then ${FUZZ_SECONDS:-60} s of fuzzing"
cmake --preset fuzz >/dev/null
build_preset fuzz
run_ctest fuzz
work="$scratch/fuzz"
mkdir "$work"
build/fuzz/tests/fuzz/itemlist_fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" tests/fuzz/corpus tests/fuzz/regressions 2>&1 |
    grep -E '^(Done|stat::number_of_executed_units|==|SUMMARY)' || true
if ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* >/dev/null 2>&1; then
    # Out of the scratch folder, which goes with this run.
    mkdir -p build/fuzz/found
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* build/fuzz/found/ 2>/dev/null || true
    echo "The fuzzer found a failing input; keep it in tests/fuzz/regressions:" >&2
    ls build/fuzz/found/* >&2
    totals 1
    exit 1
fi

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [ -x /usr/lib/wine/wine64 ] &&
    [ -f /usr/src/googletest/CMakeLists.txt ] && command -v makensis >/dev/null; then
    step "Windows build, tests under Wine"
    # The windows are laid out in the fonts Windows has; Wine ships them apart. The programs'
    # resources are read as Windows reads them with python3-pefile.
    scripts/deps.sh --for windows
    cmake --preset windows >/dev/null
    build_preset windows
    run_ctest windows
else
    step "Windows build skipped: scripts/deps.sh --for windows installs what it needs:"
    scripts/deps.sh --list windows | tr ' ' '\n' |
        grep -vxF -f <(scripts/deps.sh --list test | tr ' ' '\n') | xargs | fold -s -w 76 |
        sed 's/^/   /'
fi

echo
totals "$failed"
