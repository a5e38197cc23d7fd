#!/bin/sh
# Times one scripted run of merv over IMAGES diskette images (1000 unless given), each a
# 1.44 MB FAT12 image made by mformat and mcopy with a dozen files, a subfolder and a long
# name, against the catalogue of the example folder; RUNS runs (5 unless given), then the
# median wall time and the peak resident memory of merv.
#
#   bench/diskettes.sh MERV MERV-CATALOGUE EXAMPLES WORKDIR  (IMAGES and RUNS from the environment)
set -eu

merv=$1
tool=$2
examples=$3
work=$4
images=${IMAGES:-1000}
runs=${RUNS:-5}
. "$(dirname "$0")/timed_runs.sh"

for tool_needed in mformat mcopy mmd; do
  command -v "$tool_needed" >/dev/null 2>&1 || { echo "bench: $tool_needed (mtools) is needed" >&2; exit 1; }
done
need_gnu_time

export LC_ALL=C MTOOLS_SKIP_CHECK=1
mkdir -p "$work"
cd "$work"
if [ "$(cat made 2>/dev/null)" != "$images" ]; then
  echo "bench: making $images diskette images in $work"
  rm -rf disks files && mkdir disks files
  for name in ALERT.BAS BRICKS.BAS ASTRO.BAS CIRC.BAS SPACEWAR.EXE README.TXT PKUNZIP.EXE \
              GAME.DAT NOTES.DOC ZAP.COM; do
    head -c 1500 /dev/zero > "files/$name"
  done
  head -c 900 /dev/zero > "files/Letter to the club.txt"
  # Ten images of different contents, each copied to a tenth of the images.
  for kind in 0 1 2 3 4 5 6 7 8 9; do
    mformat -C -f 1440 -v "DISK$kind" -N "1234567$kind" -i "base$kind.img" ::
    (cd files && mcopy -i "../base$kind.img" ALERT.BAS BRICKS.BAS SPACEWAR.EXE README.TXT \
       'Letter to the club.txt' ::)
    mmd -i "base$kind.img" ::GAMES
    (cd files && mcopy -i "../base$kind.img" ASTRO.BAS CIRC.BAS PKUNZIP.EXE GAME.DAT NOTES.DOC \
       ZAP.COM "::GAMES")
  done
  i=0
  while [ "$i" -lt "$images" ]; do
    cp "base$((i % 10)).img" "disks/$(printf 'D%07d.IMG' "$i")"
    i=$((i + 1))
  done
  cp "$examples/catalogue.txt" .
  "$tool" build -q catalogue.txt LIBRARY.DAT
  echo "$images" > made
fi

timed_runs "$runs" "merv over $images diskette images" \
  "$merv" -q -c LIBRARY.DAT -o REPORT.TXT -n 12 disks/*.IMG
