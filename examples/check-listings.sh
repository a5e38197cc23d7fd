#!/bin/sh
# check-listings.sh: checks the listings it is given against the
# library catalogue in one scripted run, one report for all of them.
#   sh check-listings.sh PAPA.DIR WANTED.LST
merv -q -c LIBRARY.DAT -o RECEIVED.TXT -n 12 "$@"
status=$?
case $status in
  0) echo "checked $# listings: the report is in RECEIVED.TXT" ;;
  1) echo "merv failed; RECEIVED.TXT holds the report so far" >&2 ;;
  2) echo "nothing was checked: see what merv said above" >&2 ;;
  *) echo "merv was interrupted; RECEIVED.TXT is closed" >&2 ;;
esac
exit $status
