#!/usr/bin/env bash
# docs/reference/<Deliverable>.md is what `rbhost doc --page` makes from the
# plug-in's registration and the written notes of docs/reference/notes: one
# page for every deliverable, each the same as the plug-in registers now; a
# note for something the plug-in does not register fails; and `rbhost doc
# NAME` finds entries by name.
set -uo pipefail
source=$1 build=$2
rbhost=$build/bin/rbhost
failed=0
fail() { echo "FAIL: $*"; failed=1; }
for so in "$build"/plugins/lib*.so; do
  name=$(basename "$so" .so)
  name=${name#lib}
  page=$source/docs/reference/$name.md
  if [ ! -f "$page" ]; then
    fail "no reference page for $name (make it with: build/bin/rbhost doc --page $name --notes docs/reference/notes > docs/reference/$name.md)"
    continue
  fi
  if ! diff -u "$page" <("$rbhost" doc --plugins "$build/plugins" --page "$name" --notes "$source/docs/reference/notes") >"${TMPDIR:-/tmp}/reference_$$.diff"; then
    fail "docs/reference/$name.md differs from what $name registers and its notes say (remake it with rbhost doc --page $name --notes docs/reference/notes):"
    head -n 40 "${TMPDIR:-/tmp}/reference_$$.diff"
  fi
  rm -f "${TMPDIR:-/tmp}/reference_$$.diff"
done
for page in "$source"/docs/reference/*.md; do
  name=$(basename "$page" .md)
  [ -f "$build/plugins/lib$name.so" ] || fail "docs/reference/$name.md names no plug-in of the build"
done
for notes in "$source"/docs/reference/notes/*.md; do
  name=$(basename "$notes" .md)
  [ -f "$build/plugins/lib$name.so" ] || fail "docs/reference/notes/$name.md names no plug-in of the build"
done
# Notes that outlive their entry, or say one thing twice, fail the page.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# page_fails NOTES TEXT: the page of ZPXStringPlugin with NOTES fails with TEXT.
page_fails() {
  local out status
  printf '%s\n' "$1" >"$work/ZPXStringPlugin.md"
  out=$("$rbhost" doc --plugins "$build/plugins" --page ZPXStringPlugin --notes "$work" 2>&1)
  status=$?
  [ "$status" -eq 2 ] && grep -qF -- "$2" <<<"$out" && ! grep -q "^# ZPXStringPlugin" <<<"$out" ||
    fail "notes '$1' gave $status: $(head -c 300 <<<"$out") (wanted 2 and: $2)"
}
page_fails $'## CountOccurancesZPX\nok\n## EncodingToHTMLZPY\ngone' "line 3 of the notes: ZPXStringPlugin registers nothing named EncodingToHTMLZPY"
page_fails $'## Nothing.CountOccurancesZPX\nx' "registers nothing named Nothing.CountOccurancesZPX"
page_fails $'## CountOccurancesZPX\na\n## countoccurancesZPX\nb' "a second note for countoccurancesZPX (the first at line 1)"
# A note lands under its entry, after the last of its overloads.
printf '## EncodingToURLZPX\nEscapes bytes.\n' >"$work/ZPXStringPlugin.md"
out=$("$rbhost" doc --plugins "$build/plugins" --page ZPXStringPlugin --notes "$work" 2>&1)
grep -A3 -F -- "- \`EncodingToURLZPX(s as string, options as integer) as string\`" <<<"$out" | grep -qx "  Escapes bytes." ||
  fail "the note of EncodingToURLZPX is not under its second overload: $out"
# Every example program of the notes runs (in a temporary folder of its own).
mkdir -p "$work/tmp"
for notes in "$source"/docs/reference/notes/*.md; do
  /usr/bin/python3 - "$notes" "$work/example" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
for i, block in enumerate(re.findall(r"^```\n(#plugin .*?)^```", text, re.S | re.M)):
    open(f"{sys.argv[2]}{i}.rbs", "w", encoding="utf-8").write(block)
PY
  for program in "$work"/example*.rbs; do
    [ -f "$program" ] || continue
    out=$(TMPDIR=$work/tmp "$rbhost" run --plugins "$build/plugins" "$program" 2>&1) ||
      fail "the example of $(basename "$notes") does not run: $out"
    rm -f "$program"
  done
done
[ -z "$(ls -A "$work/tmp")" ] || fail "examples of the notes left files behind: $(ls "$work/tmp")"
# expect STATUS TEXT NAME: `rbhost doc NAME`.
expect() {
  local out status
  out=$("$rbhost" doc --plugins "$build/plugins" "$3" 2>&1)
  status=$?
  [ "$status" -eq "$1" ] && grep -qF -- "$2" <<<"$out" || fail "rbhost doc $3 gave $status: $out (wanted $1 and: $2)"
}
expect 0 "- \`TrackCountZPX as integer\`" TrackCountZPX
expect 0 "## Extension of Movie, TrackCountZPX (ZPXQTMoviePlugin)" trackcountzpx
expect 0 "- \`EncodingToHTMLZPX(s as string) as string\`" EncodingToHTMLZPX
expect 0 "## Class QTTrackZPX, TrackEnabled (ZPXQTMoviePlugin)" QTTrackZPX.TrackEnabled
expect 0 "- \`Threads As Integer\`" MPImageFilter
expect 2 "(did you mean TrackCountZPX?)" TrackCountZP
# The written text comes with an entry, after the declarations it belongs to.
expect 0 "  As \`AES_ECB.Decrypt\`, chained" AES_CBC.Decrypt
expect 0 "  The number of non-overlapping occurrences" CountOccurancesZPX
out=$("$rbhost" doc --plugins "$build/plugins" --notes "$work" CountOccurancesZPX 2>&1)
grep -q "non-overlapping" <<<"$out" && fail "rbhost doc --notes DIR took text from elsewhere: $out"
exit "$failed"
