#!/usr/bin/env bash
# docs/reference/<Deliverable>.md is what `rbhost doc --page` makes from the
# plug-in's registration: one page for every deliverable, each the same as
# the plug-in registers now; and `rbhost doc NAME` finds entries by name.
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
    fail "no reference page for $name (make it with: build/bin/rbhost doc --page $name > docs/reference/$name.md)"
    continue
  fi
  if ! diff -u "$page" <("$rbhost" doc --plugins "$build/plugins" --page "$name") >"${TMPDIR:-/tmp}/reference_$$.diff"; then
    fail "docs/reference/$name.md differs from what $name registers (remake it with rbhost doc --page $name):"
    head -n 40 "${TMPDIR:-/tmp}/reference_$$.diff"
  fi
  rm -f "${TMPDIR:-/tmp}/reference_$$.diff"
done
for page in "$source"/docs/reference/*.md; do
  name=$(basename "$page" .md)
  [ -f "$build/plugins/lib$name.so" ] || fail "docs/reference/$name.md names no plug-in of the build"
done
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
exit "$failed"
