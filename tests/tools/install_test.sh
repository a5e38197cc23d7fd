#!/bin/sh
# make install into a fresh prefix puts both executables and both manual pages there, and the
# manual pages render without warnings.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in merv merv-catalogue; do
  test -x "$prefix/bin/$program" || { echo "missing $prefix/bin/$program"; exit 1; }
done
"$prefix/bin/merv-catalogue" --version >/dev/null

for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "the manual pages need $tool to render (Debian: groff-base, man-db)"; exit 1; }
done

for page in merv merv-catalogue; do
  file="$prefix/share/man/man1/$page.1"
  test -f "$file" || { echo "missing $file"; exit 1; }
  warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
  test -z "$warnings" || { echo "$file: $warnings"; exit 1; }
  rendered=$(MANPAGER=cat MANWIDTH=80 man -l "$file" 2>/dev/null)
  echo "$rendered" | grep -q "^NAME" || { echo "$file: man -l shows no NAME section"; exit 1; }
done
