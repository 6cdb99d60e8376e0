#!/usr/bin/env bash
# Configures and builds one preset, saying what it does: a line per stage, then the
# build's own progress. A stage that fails shows all its output.
#   scripts/build.sh PRESET [cmake --build options...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"
shift
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
echo "Configuring ($preset) ..."
if ! cmake --preset "$preset" >"$log" 2>&1; then
    cat "$log" >&2
    echo "Configuring failed." >&2
    exit 1
fi
echo "Building ($preset) ..."
cmake --build --preset "$preset" "$@"
