#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the debug build's tests (engine, CLI, hostile inputs, the windows without a display);
#   2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the fuzzer: its kept inputs as a test, then FUZZ_SECONDS (default 60) of fuzzing.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh clang libclang-rt-14-dev
export QT_QPA_PLATFORM=offscreen

step() { printf '\n== %s\n' "$*"; }

step "Debug build and tests"
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug

step "Sanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan

step "Fuzzer: kept inputs, then ${FUZZ_SECONDS:-60} s of fuzzing"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
build/fuzz/tests/fuzz/itemlist_fuzzer -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 \
    -artifact_prefix="$work/" "$work" tests/fuzz/corpus tests/fuzz/regressions 2>&1 |
    grep -E '^(Done|stat::number_of_executed_units|==|SUMMARY)' || true
if ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* >/dev/null 2>&1; then
    echo "The fuzzer found a failing input; keep it in tests/fuzz/regressions:" >&2
    ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null >&2
    exit 1
fi
