# The timing shared by the media benches, read in with ". bench/timed_runs.sh": GNU time
# gives the wall time and the peak resident memory of each run.

# Stops the bench unless GNU time is there (the shell's own time gives no memory).
need_gnu_time() {
  [ -x /usr/bin/time ] || { echo "bench: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
}

# timed_runs RUNS DESCRIPTION COMMAND...: runs COMMAND RUNS times, then prints DESCRIPTION
# with the median wall time and the peak resident memory of the runs.
timed_runs() {
  timed_count=$1
  timed_what=$2
  shift 2
  timed_times=""
  timed_peak=0
  timed_run=0
  while [ "$timed_run" -lt "$timed_count" ]; do
    /usr/bin/time -f '%e %M' -o timing "$@"
    read -r timed_seconds timed_kb < timing
    timed_times="$timed_times $timed_seconds"
    [ "$timed_kb" -gt "$timed_peak" ] && timed_peak=$timed_kb
    timed_run=$((timed_run + 1))
  done
  timed_median=$(printf '%s\n' $timed_times | sort -n | sed -n "$(( (timed_count + 1) / 2 ))p")
  echo "$timed_what: median ${timed_median}s of $timed_count runs, peak resident memory" \
    "${timed_peak} KB"
}
