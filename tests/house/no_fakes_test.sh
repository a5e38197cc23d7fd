#!/bin/sh
# The installed programs hold none of the test fakes (they live in a library of their own).
set -eu
command -v nm >/dev/null || { echo "this test needs nm (Debian: binutils)"; exit 1; }
bad=0
for program in "$@"; do
  found=$(nm -C "$program" | grep -E 'MemoryFileSystem|FakePrinterPort|FixedClock|FakeKeyboard' || true)
  if [ -n "$found" ]; then
    echo "$program holds test fakes:"
    echo "$found" | head -n 5
    bad=1
  fi
done
exit $bad
