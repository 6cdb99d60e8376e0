#!/usr/bin/env bash
# How long the desktop program's window takes to appear, against a bare Qt window of the
# same size, on a real X display (Xvfb): from the start of the process until the window
# is mapped, median of RUNS rounds (default 15), the two taking turns.
#   bench/window_up.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-15}"
"$root/scripts/deps.sh" xvfb xauth x11-utils
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)

if [ -z "${SORVALE_IN_XVFB:-}" ]; then
    export SORVALE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM
bin="$root/build/release"
work="$(mktemp -d)"
cd "$work"

# One X client watches the root window for maps all along (polling with new clients
# floods the server and can keep the program from connecting).
xev -root -event substructure >"$work/events" &
watcher=$!
trap 'kill $watcher 2>/dev/null; rm -rf "$work"' EXIT
sleep 0.5

# Microseconds from starting PROGRAM until it maps a top-level window.
up() {
    local program=$1 start end before
    before=$(grep -c 'MapNotify' "$work/events" || true)
    start=$(date +%s%N)
    "$program" &
    local pid=$!
    until (( $(grep -c 'MapNotify' "$work/events" || true) > before )); do
        if ! kill -0 "$pid" 2>/dev/null || (( $(date +%s%N) - start > 20000000000 )); then
            echo "$program did not show its window" >&2
            exit 1
        fi
        sleep 0.001
    done
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(( (end - start) / 1000 ))
}

declare -a sorvale bare
up "$bin/ui/qt/sorvale" >/dev/null   # warm the caches
up "$bin/bench/bare_window" >/dev/null
for _ in $(seq "$runs"); do
    sorvale+=("$(up "$bin/ui/qt/sorvale")")
    bare+=("$(up "$bin/bench/bare_window")")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }
s=$(median "${sorvale[@]}") b=$(median "${bare[@]}")
printf 'sorvale window up: %6.1f ms\nbare Qt window up: %6.1f ms\nratio: %.2f   (target <= 1.15)\n' \
    "$(awk -v v="$s" 'BEGIN { print v / 1000 }')" "$(awk -v v="$b" 'BEGIN { print v / 1000 }')" \
    "$(awk -v a="$s" -v b="$b" 'BEGIN { print a / b }')"
