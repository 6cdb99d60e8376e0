#!/usr/bin/env bash
# Measures sorvale-cli against its peers on a large generated item data file held in the
# page cache, and prints the figures side by side.
#   bench/compare.sh [SIZE] [RUNS]     SIZE as for make_itemdata (default 1G), RUNS default 5
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
size="${1:-1G}"
runs="${2:-5}"

"$root/scripts/deps.sh" ripgrep time
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
bin="$root/build/release"

work="$root/build/bench-data"
mkdir -p "$work/out"
data="$work/itemdata-$size.txt"
if [ ! -s "$data" ]; then
    echo "Generating $data ..."
    "$bin/bench/make_itemdata" "$size" 42 >"$data.part" && mv "$data.part" "$data"
fi
cat "$data" >/dev/null   # into the page cache
bytes=$(stat -c %s "$data")

# measure NAME COMMAND: runs the command $runs times; prints the median wall time and the
# largest peak RSS; leaves the median in $median (seconds).
measure() {
    local name="$1" cmd="$2" times=() rss=0
    for _ in $(seq "$runs"); do
        local start end r
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$work/rss" bash -c "$cmd" >/dev/null
        end=$(date +%s%N)
        times+=($(( (end - start) / 1000 )))
        r=$(tail -n 1 "$work/rss")
        (( r > rss )) && rss=$r
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
    median=$(awk -v us="$median" 'BEGIN { printf "%.3f", us / 1e6 }')
    printf '%-34s %9s s %9.0f MiB/s %8.1f MiB peak\n' "$name" "$median" \
        "$(awk -v b="$bytes" -v s="$median" 'BEGIN { print b / 1048576 / s }')" \
        "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
}

q() { printf '%q' "$1"; }
echo "File: $data ($(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1048576 }') MiB), median of $runs runs"
measure "sorvale-cli -g d" "$(q "$bin/cli/sorvale-cli") -q -g d -d $(q "$work/out") $(q "$data")"
one=$median
measure "sorvale-cli -g all (5 grades)" "$(q "$bin/cli/sorvale-cli") -q -g all -d $(q "$work/out") $(q "$data")"
all=$median
measure "rg --no-mmap -c -F crystal_type=d" "rg --no-mmap -c -F crystal_type=d $(q "$data")"
rg=$median
measure "grep | grep | sed | tac" "grep -F crystal_type=d $(q "$data") | grep -F '[' | sed -e 's/^[^[]*\\[//' -e 's/\\].*//' | tac >$(q "$work/out/pipeline.txt")"
pipe=$median

list=$(stat -c %s "$work/out/List of items D-Grade.txt")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "one grade / rg:            $(ratio "$one" "$rg")   (target <= 1)"
echo "five grades / one grade:   $(ratio "$all" "$one")   (target <= 1.1)"
echo "pipeline / one grade:      $(ratio "$pipe" "$one")   (target >= 15)"
echo "pipeline / five grades:    $(ratio "$pipe" "$all")   (target >= 15)"
echo "D-Grade list: $(awk -v b="$list" 'BEGIN { printf "%.1f", b / 1048576 }') MiB (peak target: 32 MiB + twice the list)"
