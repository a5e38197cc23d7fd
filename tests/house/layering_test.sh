#!/bin/sh
# The shape of the source tree: a folder includes only the folders below it (the order of the
# README's source layout; inside src/platform, process/ below the other concepts, archives/
# above files/, machine/ above them all, the fakes on top), and nothing outside src/platform
# includes an operating-system header.
set -eu
cd "$1/src"

rank() {
  case $1 in
    failure) echo 0 ;; bytes) echo 1 ;; numbers) echo 2 ;;
    platform/process) echo 3 ;;
    platform/files | platform/console | platform/printers | platform/clock) echo 4 ;;
    platform/archives) echo 5 ;; platform/machine) echo 6 ;; platform/fakes) echo 7 ;;
    textio) echo 8 ;; catalogue) echo 9 ;; media) echo 10 ;; matcher) echo 11 ;; run) echo 12 ;;
    tools) echo 13 ;; tools/main | .) echo 14 ;;
    *) echo "unknown folder $1" >&2; echo 99 ;;
  esac
}

folderOf() {
  case $1 in
    platform/*/*) echo "${1%/*}" ;;
    */*) echo "${1%/*}" ;;
    *) echo . ;;
  esac
}

bad=0
for file in $(find . -name '*.h' -o -name '*.cc' | sed 's|^\./||' | sort); do
  from=$(folderOf "$file")
  fromRank=$(rank "$from")
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    to=$(folderOf "$included")
    toRank=$(rank "$to")
    if [ "$toRank" -gt "$fromRank" ] || { [ "$toRank" -eq "$fromRank" ] && [ "$to" != "$from" ]; }; then
      echo "$file includes $included: $to is not below $from"
      bad=1
    fi
  done
done

system=$(grep -rlE '#include <(unistd|fcntl|termios|poll|signal\.h|sys/|pthread|linux/|getopt)' . |
  grep -v '^\./platform/' || true)
if [ -n "$system" ]; then
  echo "operating-system headers outside src/platform:"
  echo "$system"
  bad=1
fi
exit $bad
