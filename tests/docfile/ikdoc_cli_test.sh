#!/usr/bin/env bash
# ikdoc as a user runs it, with the shipped resource file of the program folder: every example
# description builds, its dump builds again to the same bytes, and a bad description fails cleanly.
set -euo pipefail
ikdoc="$1"; fixtures="$2"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
for description in "$fixtures"/*.txt; do
  "$ikdoc" build "$description" first.ikd
  first=$(ls | grep -i '^first\.ikd$')
  "$ikdoc" dump "$first" > first.txt
  "$ikdoc" build first.txt second.ikd
  second=$(ls | grep -i '^second\.ikd$')
  cmp "$first" "$second"
  rm -f "$first" "$second" first.txt
done
printf 'page\n  frame 1 box=oops\n' > bad.txt
if "$ikdoc" build bad.txt bad.ikd 2> error.txt; then echo "a bad description was accepted"; exit 1; fi
grep -q "line 2:" error.txt || { echo "the error names no line:"; cat error.txt; exit 1; }
[ -z "$(ls | grep -i '^bad\.ikd$')" ] || { echo "a failed build left a document"; exit 1; }
