#!/usr/bin/env bash
# Measures sorvale-cli against its peers on a large generated item data file held in the
# page cache, and prints the figures side by side.
#   bench/compare.sh [SIZE] [RUNS]     SIZE as for make_itemdata (default 1G), RUNS default 7
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
size="${1:-1G}"
runs="${2:-7}"

"$root/scripts/deps.sh" ripgrep time util-linux
"$root/scripts/build.sh" release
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

q() { printf '%q' "$1"; }
# Lists go to a folder on the disk, each flushed to it before it replaces the old one; the
# last two rows write them to memory (tmpfs) instead, to show what the flushes cost.
shm="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$shm"' EXIT
names=("sorvale-cli -g d" "sorvale-cli -g all (5 grades)" "rg --no-mmap -c -F crystal_type=d"
       "grep | grep | sed | tac" "sorvale-cli -g d on one core" "-g all, lists to tmpfs"
       "-g d on one core, list to tmpfs")
cmds=("$(q "$bin/cli/sorvale-cli") -q -g d -d $(q "$work/out") $(q "$data")"
      "$(q "$bin/cli/sorvale-cli") -q -g all -d $(q "$work/out") $(q "$data")"
      "rg --no-mmap -c -F crystal_type=d $(q "$data")"
      "grep -F crystal_type=d $(q "$data") | grep -F '[' | sed -e 's/^[^[]*\\[//' -e 's/\\].*//' | tac >$(q "$work/out/pipeline.txt")"
      "taskset -c 0 $(q "$bin/cli/sorvale-cli") -q -g d -d $(q "$work/out") $(q "$data")"
      "$(q "$bin/cli/sorvale-cli") -q -g all -d $(q "$shm") $(q "$data")"
      "taskset -c 0 $(q "$bin/cli/sorvale-cli") -q -g d -d $(q "$shm") $(q "$data")")

# The commands take turns, round after round, so that a change in the machine's load
# falls on all of them alike. Per command: wall times (microseconds) and the largest peak
# RSS (KiB).
declare -a times rss
for _ in $(seq "$runs"); do
    for i in "${!cmds[@]}"; do
        # What the last command left for the disk to write is written now, not while the
        # next one flushes its own lists.
        sync
        start=$(date +%s%N)
        /usr/bin/time -f %M -o "$work/rss" bash -c "${cmds[$i]}" >/dev/null
        end=$(date +%s%N)
        times[$i]+="$(( (end - start) / 1000 )) "
        r=$(tail -n 1 "$work/rss")
        (( r > ${rss[$i]:-0} )) && rss[$i]=$r
    done
done

median() { printf '%s\n' $1 | sort -n | sed -n "$(( (runs + 1) / 2 ))p" | awk '{ printf "%.3f", $1 / 1e6 }'; }
echo "File: $data ($(awk -v b="$bytes" 'BEGIN { printf "%.0f", b / 1048576 }') MiB), median of $runs rounds"
declare -a med
for i in "${!cmds[@]}"; do
    med[$i]=$(median "${times[$i]}")
    printf '%-34s %9s s %9.0f MiB/s %8.1f MiB peak\n' "${names[$i]}" "${med[$i]}" \
        "$(awk -v b="$bytes" -v s="${med[$i]}" 'BEGIN { print b / 1048576 / s }')" \
        "$(awk -v k="${rss[$i]}" 'BEGIN { print k / 1024 }')"
done
one=${med[0]} all=${med[1]} rg=${med[2]} pipe=${med[3]} pinned=${med[4]}
allMem=${med[5]} pinnedMem=${med[6]}

list=$(stat -c %s "$work/out/List of items D-Grade.txt")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The targets against rg hold for the 1 GiB file the README's figures are for; on other
# sizes the ratios are shown alone.
target() { if [ "$size" = 1G ]; then printf '   (target <= %s, README "Speed")' "$1"; fi; }
echo
echo "one grade / rg:              $(ratio "$one" "$rg")$(target 0.55)"
echo "five grades / rg:            $(ratio "$all" "$rg")$(target 0.80)"
echo "one grade on one core / rg:  $(ratio "$pinned" "$rg")$(target 0.80)"
echo "pipeline / one grade:        $(ratio "$pipe" "$one")"
echo "without the flushes to disk (lists to tmpfs):"
echo "  five grades / rg:          $(ratio "$allMem" "$rg")"
echo "  one grade on one core / rg: $(ratio "$pinnedMem" "$rg")"
echo "D-Grade list: $(awk -v b="$list" 'BEGIN { printf "%.1f", b / 1048576 }') MiB (peak target: 32 MiB + twice the list)"

# Start-up counts on small files: 32 MiB, one grade against wc -l, many rounds.
small="$work/itemdata-32M.txt"
[ -s "$small" ] || "$bin/bench/make_itemdata" 32M 7 >"$small"
cat "$small" >/dev/null
declare -a st
for _ in $(seq $((runs * 5))); do
    sync
    start=$(date +%s%N)
    "$bin/cli/sorvale-cli" -q -g d -d "$work/out" "$small"
    mid=$(date +%s%N)
    wc -l "$small" >/dev/null
    end=$(date +%s%N)
    "$bin/cli/sorvale-cli" -q -g d -d "$shm" "$small"
    last=$(date +%s%N)
    st[0]+="$(( (mid - start) / 1000 )) "
    st[1]+="$(( (end - mid) / 1000 )) "
    st[2]+="$(( (last - end) / 1000 )) "
done
runs=$((runs * 5))
s1=$(median "${st[0]}") s2=$(median "${st[1]}") s3=$(median "${st[2]}")
echo
echo "32 MiB, process start included: sorvale-cli -g d $s1 s, wc -l $s2 s: $(ratio "$s1" "$s2")   (target <= 1.0)"
echo "  the same with the list to tmpfs: $s3 s: $(ratio "$s3" "$s2")"

# A name of 2 GB after a "[" on standard input, in a line with no key: put aside in a
# temporary file, not held in memory.
read -r kib secs < <({ printf '['; head -c 2000000000 /dev/zero; printf '\n'; } |
    /usr/bin/time -f '%M %e' "$bin/cli/sorvale-cli" -q -o /dev/null - 2>&1 >/dev/null | tail -1)
echo
echo "2 GB name on standard input: $(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }') MiB peak, $secs s   (target < 64 MiB)"
