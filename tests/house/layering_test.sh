#!/bin/sh
# The shape of the source tree: a folder includes only the folders below it (the order of the
# README's source layout; inside src/platform, process/ below the other concepts and machine/
# above them, the fakes on top), and nothing outside src/platform includes an
# operating-system header.
set -eu
cd "$1/src"

rank() {
  case $1 in
    failure) echo 0 ;; bytes) echo 1 ;; numbers) echo 2 ;;
    platform/process) echo 3 ;;
    platform/files | platform/console | platform/printers | platform/clock |
    platform/archives) echo 4 ;;
    platform/machine) echo 5 ;; platform/fakes) echo 6 ;;
    textio) echo 7 ;; catalogue) echo 8 ;; media) echo 9 ;; matcher) echo 10 ;; run) echo 11 ;;
    tools) echo 12 ;; tools/main | .) echo 13 ;;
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
