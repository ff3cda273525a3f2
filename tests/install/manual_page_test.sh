#!/bin/sh
# The manual page renders with man -l, and with groff by itself, without a single warning
# (groff -ww), and covers what it must.
set -eu
page=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

MANWIDTH=80 man --warnings=w -l "$page" >"$work/text" 2>"$work/warnings"
if [ -s "$work/warnings" ]; then
  echo "man -l warns:"; cat "$work/warnings"; exit 1
fi
preconv "$page" | groff -ww -man -Tutf8 -z 2>"$work/warnings"
if [ -s "$work/warnings" ]; then
  echo "groff -ww warns:"; cat "$work/warnings"; exit 1
fi

for section in NAME SYNOPSIS DESCRIPTION "THE INTERACTIVE RUN" COMMANDS OPTIONS OUTPUT RATINGS \
               FILES "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -q "^$section\$" "$work/text" || { echo "no section $section"; exit 1; }
done
for word in "orma calc" "orma table" "orma chart" --material --materials --thickness \
            --catalogue --format --output --help --version DAT1 RES "code page 866" UTF-8 \
            "ISO 717-1" "ASTM E413" COMSPEC Ctrl-C; do
  grep -q -- "$word" "$work/text" || { echo "the page never says $word"; exit 1; }
done
# The version filled in by the build.
grep -q '^orma [0-9][0-9.]* ' "$work/text" || { echo "no version in the footer"; exit 1; }
echo "the manual page renders cleanly"
