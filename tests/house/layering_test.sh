#!/bin/sh
# The shape of the source tree: a file includes only the files of its own folder and of the
# folders below it in src/layers.txt, every folder of src/ holding code stands in that list,
# and nothing outside src/platform includes an operating-system header.
set -eu
cd "$1/src"

for file in $(find . -name '*.h' -o -name '*.cc' | sed 's|^\./||' | sort); do
  echo "$file"
  sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | sed "s|^|$file |"
done | awk -v layers=layers.txt '
  function folderOf(path) {
    if (index(path, "/") == 0) return "."
    sub(/\/[^\/]*$/, "", path)
    return path
  }
  BEGIN {
    while ((getline line < layers) > 0) {
      sub(/#.*/, "", line)
      words = split(line, word)
      if (words < 2) continue
      ++floor
      for (i = 2; i <= words; i++) rank[word[i]] = floor
    }
  }
  NF == 1 {
    folder = folderOf($1)
    if (!(folder in rank) && !(folder in told)) {
      print "src/" folder " stands in no line of src/layers.txt"
      told[folder] = 1
      bad = 1
    }
    next
  }
  {
    from = folderOf($1)
    to = folderOf($2)
    if (!(from in rank) || !(to in rank)) {
      if (!(to in rank)) { print $1 " includes " $2 ", whose folder stands in no layer"; bad = 1 }
      next
    }
    if (rank[to] > rank[from] || (rank[to] == rank[from] && to != from)) {
      print $1 " includes " $2 ": " to " is not below " from
      bad = 1
    }
  }
  END { exit bad }
' || bad=1

system=$(grep -rlE '#include <(unistd|fcntl|termios|poll|signal\.h|sys/|pthread|linux/|getopt)' . |
  grep -v '^\./platform/' || true)
if [ -n "$system" ]; then
  echo "operating-system headers outside src/platform:"
  echo "$system"
  bad=1
fi
exit "${bad:-0}"
