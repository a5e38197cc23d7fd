#!/bin/sh
# make install into a fresh prefix puts both executables, both manual pages and the example
# folder there; the manual pages render without warnings, and a copy of the installed example
# folder runs the session of the README.
set -eu
build=$1
prefix=$(mktemp -d)
copy=$(mktemp -d)
trap 'rm -rf "$prefix" "$copy"' EXIT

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

examples="$prefix/share/doc/merv/examples"
for file in merv.par catalogue.txt LIBRARY.DAT PAPA.DIR WANTED.LST check-listings.sh; do
  test -f "$examples/$file" || { echo "missing $examples/$file"; exit 1; }
done
cp -r "$examples/." "$copy"
status=0
(cd "$copy" && printf '\n\nWANTED.LST\n12\n\n' | "$prefix/bin/merv" >/dev/null) || status=$?
test "$status" -eq 0 || { echo "merv in a copy of $examples: exit status $status"; exit 1; }
grep -q "ALERT.BAS  \.\.\..* ALERT    BAS QBasic source 98 Q" "$copy/REPORT.TXT" ||
  { echo "the run in a copy of $examples found no ALERT.BAS in its catalogue"; exit 1; }
