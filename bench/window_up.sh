#!/usr/bin/env bash
# How long the desktop program's window takes to appear, against a bare Qt window of the
# same size, on a real X display (Xvfb): from the start of the process until the window
# is mapped, median of RUNS rounds (default 15), the two taking turns.
#   bench/window_up.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-15}"
"$root/scripts/deps.sh" xvfb xauth x11-utils
"$root/scripts/build.sh" release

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

# Microseconds from starting PROGRAM (with its arguments) until it maps a top-level window.
up() {
    local start end before
    before=$(grep -c 'MapNotify' "$work/events" || true)
    start=$(date +%s%N)
    "$@" &
    local pid=$!
    until (( $(grep -c 'MapNotify' "$work/events" || true) > before )); do
        if ! kill -0 "$pid" 2>/dev/null || (( $(date +%s%N) - start > 20000000000 )); then
            echo "$1 did not show its window" >&2
            exit 1
        fi
        sleep 0.001
    done
    end=$(date +%s%N)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo $(( (end - start) / 1000 ))
}

declare -a sorvale bare label
up "$bin/ui/qt/sorvale" >/dev/null   # warm the caches
up "$bin/bench/bare_window" >/dev/null
up "$bin/bench/bare_window" --label >/dev/null
for _ in $(seq "$runs"); do
    sorvale+=("$(up "$bin/ui/qt/sorvale")")
    bare+=("$(up "$bin/bench/bare_window")")
    label+=("$(up "$bin/bench/bare_window" --label)")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }
ms() { awk -v v="$1" 'BEGIN { printf "%6.1f", v / 1000 }'; }
s=$(median "${sorvale[@]}") b=$(median "${bare[@]}") l=$(median "${label[@]}")
echo "sorvale window up:          $(ms "$s") ms"
echo "bare Qt window up:          $(ms "$b") ms"
echo "bare window with a label:   $(ms "$l") ms   (the first text loads the fonts)"
echo "ratio to the bare window:   $(awk -v a="$s" -v b="$b" 'BEGIN { printf "%.2f", a / b }')   (target <= 1.15)"
echo "ratio to the labelled one:  $(awk -v a="$s" -v b="$l" 'BEGIN { printf "%.2f", a / b }')"
