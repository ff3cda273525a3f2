#!/bin/sh
# cmake --install puts the program, the catalogue, the manual page and the documentation under
# the prefix, and the installed program finds its catalogue there from any working directory.
set -eu
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
for file in bin/orma share/orma/DAT1 share/man/man1/orma.1 share/doc/orma/README.md \
            share/doc/orma/CHANGELOG.md share/doc/orma/LICENSE; do
  [ -f "$work/prefix/$file" ] || { echo "cmake --install left out $file"; exit 1; }
done
[ -x "$work/prefix/bin/orma" ] || { echo "bin/orma is not executable"; exit 1; }

mkdir "$work/elsewhere"
cd "$work/elsewhere"
[ "$("$work/prefix/bin/orma" --version)" = "orma $version" ] || { echo "wrong version"; exit 1; }
"$work/prefix/bin/orma" calc --material 1 --thickness 0.12 --format csv >"$work/calc.csv"
grep -q '^1,ЖЕЛЕЗОБЕТОН,2500,30,3500,0.12,300,125,' "$work/calc.csv" ||
  { echo "the installed catalogue was not read:"; cat "$work/calc.csv"; exit 1; }
[ -z "$(ls -A "$work/elsewhere")" ] || { echo "calc left files behind"; exit 1; }
echo "installed under a prefix, the program runs"
