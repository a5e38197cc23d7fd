#!/bin/sh
# Times merv and the mawk hash join on the same archive workload, side by side: one warm-up
# run each, then RUNS runs each taken in turn, the median of each, the peak resident memory of
# each, a check that merv's report holds every entry the hash join finds, and the ratio
# merv / mawk last.
#
#   bench/run.sh MERV WORKDIR        (RUNS, SEED and LINES from the environment)
set -eu

merv=$1
work=$2
runs=${RUNS:-11}
seed=${SEED:-1}
lines=${LINES:-200000}
here=$(cd "$(dirname "$0")" && pwd)

missing=""
command -v mawk >/dev/null 2>&1 || missing="$missing mawk"
[ -x /usr/bin/time ] && /usr/bin/time -f %M true >/dev/null 2>&1 || missing="$missing GNU-time(/usr/bin/time)"
case $(date +%N) in *[!0-9]* | "") missing="$missing GNU-date(date +%N)" ;; esac
if [ -n "$missing" ]; then
  echo "bench: missing:$missing; install it (Debian: apt-get install mawk time) and run again" >&2
  exit 1
fi

export LC_ALL=C
mkdir -p "$work"
if [ "$(cat "$work/workload" 2>/dev/null)" != "seed $seed lines $lines" ]; then
  echo "bench: generating the workload (seed $seed, $lines listing lines) in $work"
  mawk -v seed="$seed" -v lines="$lines" -v dir="$work" -f "$here/generate.awk"
  echo "seed $seed lines $lines" >"$work/workload"
fi
cd "$work"

# Each run writes a new file, as a first run would: replacing the last run's output costs
# the file system more than writing it (and more for the larger of the two).
runMerv() { "$merv" <answers >screen.out; }
runJoin() { mawk -f "$here/hash_join.awk" CATALOG.DAT ARCHIVE.DIR >join.out; }

now() { date +%s%N; }
# Milliseconds of one run of $1, with three decimals.
timed() {
  rm -f REPORT.TXT join.out
  start=$(now)
  "$1"
  end=$(now)
  echo $(((end - start) / 1000)) | mawk '{ printf "%.3f\n", $1 / 1000 }'
}
median() { sort -n | mawk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

runMerv
runJoin
: >merv.times
: >join.times
i=0
while [ "$i" -lt "$runs" ]; do
  timed runMerv >>merv.times
  timed runJoin >>join.times
  i=$((i + 1))
done
mervMs=$(median <merv.times)
joinMs=$(median <join.times)
mervKiB=$(/usr/bin/time -f %M "$merv" <answers 2>&1 >/dev/null | tail -n 1)
joinKiB=$(/usr/bin/time -f %M mawk -f "$here/hash_join.awk" CATALOG.DAT ARCHIVE.DIR 2>&1 >/dev/null | tail -n 1)

mawk -v form=merv -f "$here/entry_pairs.awk" REPORT.TXT | sort >merv.pairs
mawk -v form=join -f "$here/entry_pairs.awk" join.out | sort >join.pairs
lost=$(comm -23 join.pairs merv.pairs | wc -l)
found=$(wc -l <join.pairs)

echo "workload: 32767 catalogue records of 34 bytes, $lines listing lines (seed $seed), $(nproc 2>/dev/null || echo '?') cores"
printf '%-10s %12s %14s\n' "" "median ms" "peak RSS KiB"
printf '%-10s %12s %14s\n' merv "$mervMs" "$mervKiB"
printf '%-10s %12s %14s\n' mawk "$joinMs" "$joinKiB"
echo "runs: $runs each after a warm-up; merv times: $(tr '\n' ' ' <merv.times)"
echo "check: $found entries found by the hash join, $lost of them missing from merv's report"
mawk -v m="$mervMs" -v j="$joinMs" 'BEGIN { printf "ratio merv / mawk: %.3f\n", m / j }'
[ "$lost" -eq 0 ]
