#!/bin/sh
# Times one scripted run of merv over a CD-ROM image of FILES files (10000 unless given: 100
# folders of 100, Rock Ridge and Joliet names, made by xorriso) and ZIPS ZIP archives (1000
# unless given, each a dozen files with a subfolder and a long name, made by zip), against
# the catalogue of the example folder; RUNS runs (5 unless given), then the median wall time
# and the peak resident memory of merv.
#
#   bench/archives.sh MERV MERV-CATALOGUE EXAMPLES WORKDIR  (FILES, ZIPS, RUNS from the
#   environment)
set -eu

merv=$1
tool=$2
examples=$3
work=$4
files=${FILES:-10000}
zips=${ZIPS:-1000}
runs=${RUNS:-5}
. "$(dirname "$0")/timed_runs.sh"

for tool_needed in zip xorriso; do
  command -v "$tool_needed" >/dev/null 2>&1 || { echo "bench: $tool_needed is needed" >&2; exit 1; }
done
need_gnu_time

export LC_ALL=C
mkdir -p "$work"
cd "$work"
if [ "$(cat made 2>/dev/null)" != "$files $zips" ]; then
  echo "bench: making a CD-ROM image of $files files and $zips ZIP archives in $work"
  rm -rf cd zips base && mkdir cd zips base
  i=0
  while [ "$i" -lt "$files" ]; do
    folder="cd/$(printf 'DIR%03d' $((i / 100)))"
    mkdir -p "$folder"
    case $((i % 4)) in
      0) name=$(printf 'F%07d.BAS' "$i") ;;
      1) name=$(printf 'file%04d.txt' "$i") ;;
      2) name=$(printf 'A long name %d.text' "$i") ;;
      *) name=ALERT.BAS; [ -e "$folder/$name" ] && name=$(printf 'G%07d.EXE' "$i") ;;
    esac
    echo "$i" > "$folder/$name"
    i=$((i + 1))
  done
  xorriso -as mkisofs -quiet -R -J -V BENCH -o CD.ISO cd 2>/dev/null
  mkdir -p base/files/GAMES
  for name in ALERT.BAS BRICKS.BAS SPACEWAR.EXE README.TXT 'Letter to the club.txt'; do
    head -c 1500 /dev/urandom > "base/files/$name"
  done
  for name in ASTRO.BAS CIRC.BAS PKUNZIP.EXE GAME.DAT NOTES.DOC ZAP.COM; do
    head -c 1500 /dev/urandom > "base/files/GAMES/$name"
  done
  for kind in 0 1 2 3 4 5 6 7 8 9; do
    echo "$kind" > base/files/KIND.TXT
    (cd base/files && zip -qr "../base$kind.zip" .)
  done
  i=0
  while [ "$i" -lt "$zips" ]; do
    cp "base/base$((i % 10)).zip" "zips/$(printf 'Z%07d.ZIP' "$i")"
    i=$((i + 1))
  done
  rm -rf cd base
  cp "$examples/catalogue.txt" .
  "$tool" build -q catalogue.txt LIBRARY.DAT
  echo "$files $zips" > made
fi

timed_runs "$runs" "merv over an image of $files files and $zips ZIP archives" \
  "$merv" -q -c LIBRARY.DAT -o REPORT.TXT -n 12 CD.ISO zips/*.ZIP
