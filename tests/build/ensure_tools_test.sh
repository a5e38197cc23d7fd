#!/bin/sh
# scripts/ensure-tools before `make test`: on a machine that has everything it says nothing;
# on one that lacks tools and cannot install them, `make test` stops before it configures or
# builds anything, with one line that names the apt-get command for exactly what is missing.
# The machine that lacks tools is this one seen through a PATH without them, and the run is
# made as a user who is not root (nobody, when the test runs as root).
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

fail() {
  echo "$*"
  exit 1
}

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}

# The Makefile and the script are all that runs before the refusal: a copy of them in a folder
# that the other user may read, wherever the source tree itself stands.
copy="$work/source"
mkdir -p "$copy/scripts"
cp "$source/Makefile" "$copy/"
cp "$source/scripts/ensure-tools" "$copy/scripts/"
chmod -R a+rX "$work"

quiet=$(as_user sh "$copy/scripts/ensure-tools" 2>&1) ||
  fail "ensure-tools failed on this machine, which make test has set up: $quiet"
test -z "$quiet" || fail "ensure-tools said something with everything here: $quiet"

# A folder of links to every program on this PATH but the hidden ones.
path_without() {
  bin="$work/bin-$1"
  shift
  mkdir "$bin"
  old_ifs=$IFS
  IFS=:
  for dir in $PATH; do
    IFS=$old_ifs
    for program in "$dir"/*; do
      name=${program##*/}
      case " $* " in *" $name "*) continue ;; esac
      [ -x "$program" ] && [ ! -e "$bin/$name" ] && ln -s "$program" "$bin/$name"
    done
  done
  IFS=$old_ifs
  echo "$bin"
}

# make TARGET with `hidden` off the PATH; `packages` are what the one line must name.
refused() {
  case=$1
  target=$2
  packages=$3
  shift 3
  bin=$(path_without "$case" "$@")
  build="$work/build-$case"
  status=0
  as_user env PATH="$bin" make -s -C "$copy" "$target" BUILD="$build" >"$work/out" 2>&1 ||
    status=$?
  test "$status" -ne 0 || fail "$case: make $target went on without $*"
  test ! -e "$build" || fail "$case: make $target configured or built before it stopped"
  expected="merv: this machine lacks what the build and the tests need; as root run: apt-get update && apt-get install -y --no-install-recommends $packages"
  lines=$(grep -c "apt-get" "$work/out") || true
  test "$lines" -eq 1 && grep -qxF "$expected" "$work/out" ||
    fail "$case: expected the one line
$expected
but make test said:
$(cat "$work/out")"
}

# No apt-get at all, nor sudo.
refused no-apt-get test "mtools dos2unix groff-base zip" mdir mcopy mformat mmd unix2dos groff \
  zip apt-get sudo
# apt-get, but no root and no sudo to run it with.
refused no-sudo test "mtools dos2unix groff-base" mdir mcopy mformat mmd unix2dos groff sudo
# make builds the programs only: it asks for what the build needs, not for the test tools.
refused build-only build "cmake" cmake mdir zip sudo
