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

passed=0
failed=0
skipped=0
step() { printf '\n== %s\n' "$*"; }
totals() { echo "test.sh: $passed passed, $1 failed, $skipped skipped"; }
# Runs ctest with a preset and adds its counts to the totals. A test that skips itself on
# purpose (ctest lists it as "(Skipped)") counts as skipped, not passed.
run_ctest() {
    local log
    log="$(mktemp)"
    set +e
    ctest --preset "$@" | tee "$log"
    local status=${PIPESTATUS[0]}
    set -e
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    local skips
    skips=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
    rm -f "$log"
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

step "Debug build and tests"
cmake --preset debug >/dev/null
cmake --build --preset debug
run_ctest debug

step "Release build: the installed tree and the Debian package"
cmake --preset release >/dev/null
cmake --build --preset release --target sorvale sorvale-cli compressed_docs
run_ctest release -R "^(install_tree|debian_package)$"

step "Sanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan
run_ctest asan

step "Fuzzer: kept inputs, then ${FUZZ_SECONDS:-60} s of fuzzing"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
run_ctest fuzz
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/fuzz/tests/fuzz/itemlist_fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" tests/fuzz/corpus tests/fuzz/regressions 2>&1 |
    grep -E '^(Done|stat::number_of_executed_units|==|SUMMARY)' || true
if ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* >/dev/null 2>&1; then
    echo "The fuzzer found a failing input; keep it in tests/fuzz/regressions:" >&2
    ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null >&2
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
    cmake --build --preset windows
    run_ctest windows
else
    step "Windows build skipped: scripts/deps.sh --for windows installs what it needs" \
        "($(scripts/deps.sh --list windows | tr ' ' '\n' | grep -vxF -f <(scripts/deps.sh --list test | tr ' ' '\n') | xargs))"
fi

echo
totals "$failed"
