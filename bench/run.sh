#!/bin/sh
# Times merv on an archive workload against four others in one alternating run: the mawk
# hash join that applies merv's key rules (rule_join.awk, which finds the same entries:
# checked), the plain join on the first 12 bytes (hash_join.awk), the floor: cat of the
# listing and of a file the size of merv's report into one output file, the bytes merv must
# at least move, and limit B (limit_b.cc): the listing read and the report's bytes written
# from memory in 64 KiB writes, the file traffic without any line work. One warm-up run
# each, then RUNS rounds of the five in turn; the median of each, the peak resident memory
# of merv and of the joins, and the ratios merv / floor, merv / limit B and merv / rule join.
# Then RUNS rounds of merv, the floor and limit B under taskset -c 0 (one core), with the
# same ratios. Each ratio of medians is followed by the median of the ratios of the rounds,
# which a machine whose speed drifts during the run moves less.
#
# With BASELINE, the path of an older merv, that one and MERV take turns as well, RUNS rounds
# on all cores and RUNS rounds under taskset -c 0 (one core), and merv / baseline is printed
# for both, with the baseline's peak resident memory.
#
#   bench/run.sh MERV WORKDIR LIMIT_B  (RUNS, SEED, LINES, RECORD and BASELINE from the
#   environment)
set -eu

merv=$1
work=$2
limitB=$3
runs=${RUNS:-11}
seed=${SEED:-1}
lines=${LINES:-200000}
record=${RECORD:-34}
here=$(cd "$(dirname "$0")" && pwd)

missing=""
command -v mawk >/dev/null 2>&1 || missing="$missing mawk"
command -v taskset >/dev/null 2>&1 || missing="$missing taskset(util-linux)"
[ -x /usr/bin/time ] && /usr/bin/time -f %M true >/dev/null 2>&1 || missing="$missing GNU-time(/usr/bin/time)"
case $(date +%N) in *[!0-9]* | "") missing="$missing GNU-date(date +%N)" ;; esac
baseline=${BASELINE:-}
if [ -n "$baseline" ]; then
  case $baseline in /*) ;; *) baseline=$(pwd)/$baseline ;; esac
  if [ ! -x "$baseline" ]; then
    echo "bench: BASELINE $baseline is not an executable merv" >&2
    exit 1
  fi
fi
if [ -n "$missing" ]; then
  echo "bench: missing:$missing; install it (Debian: apt-get install mawk time util-linux) and run again" >&2
  exit 1
fi
case $record in *[!0-9]* | "") record=0 ;; esac
if [ "$record" -lt 34 ] || [ "$record" -gt 256 ]; then
  echo "bench: RECORD must be a record length from 34 to 256" >&2
  exit 1
fi

export LC_ALL=C
mkdir -p "$work"
workload="seed $seed lines $lines record $record generator $(cksum <"$here/generate.awk")"
if [ "$(cat "$work/workload" 2>/dev/null)" != "$workload" ]; then
  echo "bench: generating the workload (seed $seed, $lines lines, records of $record bytes) in $work"
  mawk -v seed="$seed" -v lines="$lines" -v record="$record" -v dir="$work" -f "$here/generate.awk"
  echo "$workload" >"$work/workload"
fi
cd "$work"

# Each run writes a new file, as a first run would: replacing the last run's output costs
# the file system more than writing it (and more for the larger of the two).
runMerv() { "$merv" <answers >screen.out; }
runRuleJoin() { mawk -f "$here/rule_join.awk" CATALOG.DAT ARCHIVE.DIR >rule-join.out; }
runJoin() { mawk -f "$here/hash_join.awk" CATALOG.DAT ARCHIVE.DIR >join.out; }
runFloor() { cat ARCHIVE.DIR report-sized >floor.out; }
runLimitB() { "$limitB" ARCHIVE.DIR "$reportBytes" limit-b.out; }
runMervOnOneCore() { taskset -c 0 "$merv" <answers >screen.out; }
runFloorOnOneCore() { taskset -c 0 cat ARCHIVE.DIR report-sized >floor.out; }
runLimitBOnOneCore() { taskset -c 0 "$limitB" ARCHIVE.DIR "$reportBytes" limit-b.out; }

now() { date +%s%N; }
# Milliseconds of one run of $1, with three decimals.
timed() {
  rm -f REPORT.TXT rule-join.out join.out floor.out limit-b.out
  start=$(now)
  "$1"
  end=$(now)
  echo $(((end - start) / 1000)) | mawk '{ printf "%.3f\n", $1 / 1000 }'
}
median() { sort -n | mawk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median of the ratios of two programs' times in the same rounds, $1 over $2: rounds run
# within a fraction of a second, so a machine whose speed drifts over minutes moves both
# times of a round alike.
pairedMedian() { paste "$1" "$2" | mawk '{ printf "%.6f\n", $1 / $2 }' | median; }
peakKiB() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

runMerv
cp REPORT.TXT report-sized
reportBytes=$(wc -c <report-sized)
runRuleJoin
runJoin
runFloor
runLimitB
for name in merv rule-join join floor limit-b merv-one floor-one limit-b-one; do
  : >"$name.times"
done
i=0
while [ "$i" -lt "$runs" ]; do
  timed runMerv >>merv.times
  timed runRuleJoin >>rule-join.times
  timed runJoin >>join.times
  timed runFloor >>floor.times
  timed runLimitB >>limit-b.times
  i=$((i + 1))
done
i=0
while [ "$i" -lt "$runs" ]; do
  timed runMervOnOneCore >>merv-one.times
  timed runFloorOnOneCore >>floor-one.times
  timed runLimitBOnOneCore >>limit-b-one.times
  i=$((i + 1))
done
mervMs=$(median <merv.times)
ruleJoinMs=$(median <rule-join.times)
joinMs=$(median <join.times)
floorMs=$(median <floor.times)
limitBMs=$(median <limit-b.times)
mervOneMs=$(median <merv-one.times)
floorOneMs=$(median <floor-one.times)
limitBOneMs=$(median <limit-b-one.times)
mervKiB=$(peakKiB "$merv" <answers)
ruleJoinKiB=$(peakKiB mawk -f "$here/rule_join.awk" CATALOG.DAT ARCHIVE.DIR)
joinKiB=$(peakKiB mawk -f "$here/hash_join.awk" CATALOG.DAT ARCHIVE.DIR)
floorKiB=$(peakKiB cat ARCHIVE.DIR report-sized)
limitBKiB=$(peakKiB "$limitB" ARCHIVE.DIR "$reportBytes" limit-b.out)

# merv's report and the rule join's output must hold the same entries, line for line.
runMerv
runRuleJoin
mawk -v form=merv -f "$here/entry_pairs.awk" REPORT.TXT | sort >merv.pairs
mawk -v form=join -f "$here/entry_pairs.awk" rule-join.out | sort >rule-join.pairs
lost=$(comm -23 rule-join.pairs merv.pairs | wc -l)
extra=$(comm -13 rule-join.pairs merv.pairs | wc -l)
found=$(wc -l <rule-join.pairs)

echo "workload: 32767 catalogue records of $record bytes, $lines listing lines (seed $seed), $(nproc 2>/dev/null || echo '?') cores"
echo "sizes: listing $(wc -c <ARCHIVE.DIR) bytes, catalogue $(wc -c <CATALOG.DAT) bytes, report $(wc -c <report-sized) bytes"
printf '%-24s %12s %12s %14s\n' "" "median ms" "one core ms" "peak RSS KiB"
printf '%-24s %12s %12s %14s\n' merv "$mervMs" "$mervOneMs" "$mervKiB"
printf '%-24s %12s %12s %14s\n' "mawk join with key rules" "$ruleJoinMs" "" "$ruleJoinKiB"
printf '%-24s %12s %12s %14s\n' "mawk join on 12 bytes" "$joinMs" "" "$joinKiB"
printf '%-24s %12s %12s %14s\n' "floor (cat)" "$floorMs" "$floorOneMs" "$floorKiB"
printf '%-24s %12s %12s %14s\n' "limit B (from memory)" "$limitBMs" "$limitBOneMs" "$limitBKiB"
echo "runs: $runs each after a warm-up, in turn; merv times: $(tr '\n' ' ' <merv.times)"
echo "check: $found entries found by the join with key rules; $lost of them missing from merv's report, $extra more in it"
mawk -v m="$mervMs" -v f="$floorMs" -v r="$ruleJoinMs" -v j="$joinMs" -v b="$limitBMs" \
  -v mo="$mervOneMs" -v fo="$floorOneMs" -v bo="$limitBOneMs" 'BEGIN {
  printf "ratio merv / join on 12 bytes: %.3f\n", m / j
  printf "ratio merv / join with key rules: %.3f\n", m / r
  printf "ratio merv / floor: %.3f   merv / limit B: %.3f\n", m / f, m / b
  printf "one core (taskset -c 0): ratio merv / floor: %.3f   merv / limit B: %.3f\n", mo / fo, mo / bo
}'
mawk -v f="$(pairedMedian merv.times floor.times)" -v b="$(pairedMedian merv.times limit-b.times)" \
  -v fo="$(pairedMedian merv-one.times floor-one.times)" \
  -v bo="$(pairedMedian merv-one.times limit-b-one.times)" 'BEGIN {
  printf "in each round, median: merv / floor: %.3f   merv / limit B: %.3f\n", f, b
  printf "in each round, one core: merv / floor: %.3f   merv / limit B: %.3f\n", fo, bo
}'

# The baseline against merv, in turns: merv's ratio to it on all cores and on one.
if [ -n "$baseline" ]; then
  runBaseline() { "$baseline" <answers >screen.out; }
  runBaselineOnOneCore() { taskset -c 0 "$baseline" <answers >screen.out; }
  runBaseline
  for name in merv-all baseline-all merv-one baseline-one; do : >"$name.times"; done
  i=0
  while [ "$i" -lt "$runs" ]; do
    timed runMerv >>merv-all.times
    timed runBaseline >>baseline-all.times
    timed runMervOnOneCore >>merv-one.times
    timed runBaselineOnOneCore >>baseline-one.times
    i=$((i + 1))
  done
  mervAll=$(median <merv-all.times)
  baselineAll=$(median <baseline-all.times)
  mervOne=$(median <merv-one.times)
  baselineOne=$(median <baseline-one.times)
  baselineKiB=$(peakKiB "$baseline" <answers)
  echo "baseline: $baseline"
  printf '%-24s %12s %12s %14s\n' "" "all cores ms" "one core ms" "peak RSS KiB"
  printf '%-24s %12s %12s %14s\n' merv "$mervAll" "$mervOne" "$mervKiB"
  printf '%-24s %12s %12s %14s\n' baseline "$baselineAll" "$baselineOne" "$baselineKiB"
  mawk -v ma="$mervAll" -v ba="$baselineAll" -v mo="$mervOne" -v bo="$baselineOne" 'BEGIN {
    printf "ratio merv / baseline, all cores: %.3f\n", ma / ba
    printf "ratio merv / baseline, one core (taskset -c 0): %.3f\n", mo / bo
  }'
  mawk -v a="$(pairedMedian merv-all.times baseline-all.times)" \
    -v o="$(pairedMedian merv-one.times baseline-one.times)" 'BEGIN {
    printf "in each round, median: merv / baseline, all cores: %.3f   one core: %.3f\n", a, o
  }'
fi
[ "$lost" -eq 0 ] && [ "$extra" -eq 0 ]
