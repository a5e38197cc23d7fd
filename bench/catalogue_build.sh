#!/bin/sh
# Times merv-catalogue build on the lists of a large collection: an index of a whole CD-ROM
# (LINES lines of folder blocks, each with its title, path line, column heading and rule over
# entries of name, size, date and description) and lists of 16, 32 and 64 MiB, merv-catalogue's
# limit, to show that the time grows with the list and no faster. The big lists name more
# files than a catalogue holds, so their builds read every line and then write nothing.
# The median of RUNS builds of each and the peak resident memory.
#
#   bench/catalogue_build.sh MERV-CATALOGUE WORKDIR  (RUNS and LINES from the environment)
set -eu

tool=$1
work=$2
case $tool in /*) ;; *) tool=$(pwd)/$tool ;; esac
runs=${RUNS:-5}
lines=${LINES:-30000}

if ! command -v mawk >/dev/null 2>&1; then
  echo "bench: mawk is missing (apt-get install mawk)" >&2
  exit 1
fi
[ -x /usr/bin/time ] || { echo "bench: GNU time is missing (apt-get install time)" >&2; exit 1; }

export LC_ALL=C
mkdir -p "$work"
cd "$work"

mawk -v lines="$lines" 'BEGIN {
  srand(1)
  while (n < lines) {
    block++
    printf "F%04d  Folder %d files\r\npath: \\cdrom\\f%04d\r\n\r\n", block, block, block
    printf "Name          Size  Date      Description\r\n"
    printf "------------  ----  --------  -----------\r\n"
    n += 5
    for (i = 0; i < 45 && n < lines; i++) {
      printf "%-14s%7d  0%d-1%d-9%d  A program of folder %d, number %d\r\n",
             sprintf("A%04d%02d.ARC", block, i), int(rand() * 999999), 1 + int(rand() * 9),
             int(rand() * 10), int(rand() * 5), block, i
      n++
      if (i % 4 == 0 && n < lines) { printf "%31s| a second line of text.\r\n", ""; n++ }
    }
  }
}' >CDROM.IDX

for mib in 16 32 64; do
  mawk -v bytes=$((mib * 1048576)) 'BEGIN {
    while (total < bytes) {
      line = sprintf("B%05d.DAT    %6d  01-02-93  Entry text number %d", i % 100000, i % 99999, i)
      if (total + length(line) + 2 > bytes) break
      printf "%s\r\n", line
      total += length(line) + 2
      i++
    }
  }' >BIG$mib.LST
done

# The median of the runs' seconds, and the peak resident memory of the last run.
measure() {
  list=$1
  i=0
  : >times
  while [ $i -lt "$runs" ]; do
    /usr/bin/time -f "%e %M" -o run.time "$tool" build -q --force "$list" OUT.DAT 2>/dev/null ||
      true
    grep -v '^Command' run.time >>times
    i=$((i + 1))
  done
  sort -n times | mawk -v n="$runs" -v list="$list" \
    'NR == int((n + 1) / 2) { printf "%-10s %6.2f s  %7d KB\n", list, $1, $2 }'
}

echo "list       median    peak memory ($runs runs each)"
measure CDROM.IDX
for mib in 16 32 64; do measure BIG$mib.LST; done
