#!/bin/sh
# The Debian package of the build: its control fields, its dependencies (the packages of the
# shared libraries the program links, every one and no other), its files, and the program
# unpacked into a scratch root (dpkg -x) computing a wall with the catalogue packed beside it.
set -eu
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "orma_${version}_${arch}.deb" ] || { echo "named $deb"; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = orma ] || { echo "wrong package name"; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "wrong version"; exit 1; }

dpkg -x "$deb" "$work/root"
program="$work/root/usr/bin/orma"
for file in usr/bin/orma usr/share/orma/DAT1 usr/share/man/man1/orma.1 \
            usr/share/doc/orma/README.md; do
  [ -f "$work/root/$file" ] || { echo "the package lacks $file"; exit 1; }
done

# Depends: one package for each library the program needs, and those only.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u >"$work/depends"
: >"$work/owners"
for library in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  owner=$(dpkg -S "*/$library" 2>/dev/null | grep ":$arch: " | grep -v -- '-dev:' |
          sed 's/:.*//' | sort -u | head -n 1)
  [ -n "$owner" ] || { echo "no package holds $library"; exit 1; }
  echo "$owner" >>"$work/owners"
done
sort -u "$work/owners" -o "$work/owners"
if ! cmp -s "$work/depends" "$work/owners"; then
  echo "Depends differs from the packages of the linked libraries:"
  diff "$work/depends" "$work/owners" || true
  exit 1
fi

mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$program" calc --material 1 --thickness 0.12 --format json >"$work/calc.json"
grep -q '^{"material":1,"name":"ЖЕЛЕЗОБЕТОН","G":2500,"E":30,"Cpr":3500,"h":0.12,"m":300,' \
  "$work/calc.json" || { echo "orma calc from the package:"; cat "$work/calc.json"; exit 1; }
grep -q '"DB":-1,"Iv":49,' "$work/calc.json" || { cat "$work/calc.json"; exit 1; }
[ -z "$(ls -A "$work/elsewhere")" ] || { echo "calc left files behind"; exit 1; }
MANWIDTH=80 man -l "$work/root/usr/share/man/man1/orma.1" >/dev/null
echo "the package installs into $arch roots and runs: $(dpkg-deb -f "$deb" Depends)"
