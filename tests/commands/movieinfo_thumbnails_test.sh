#!/usr/bin/env bash
# movieinfo on movies ffmpeg made: four-character codes read the same in
# text and JSON (iconv's Mac Roman as the oracle for high bytes), and the
# --thumbnails contact sheet: its size, each picture against ffmpeg's own
# decode of that time at the thumbnail size, and a time under each.
set -uo pipefail
build=$1
m=$build/bin/movieinfo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
skip() {
  mkdir -p "$build/Testing/skipped"
  echo "$1" >"$build/Testing/skipped/movieinfo_thumbnails.txt"
  echo "skipped: $1"
  exit 77
}
command -v ffmpeg >/dev/null || skip "ffmpeg is not installed"
command -v convert >/dev/null && command -v identify >/dev/null || skip "ImageMagick is not installed"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# 6 s at 24 frames a second: the twelve times (every 0.5 s) fall on frames.
ffmpeg -loglevel error -y -f lavfi -i testsrc=duration=6:size=320x240:rate=24 -c:v libx264 -pix_fmt yuv420p \
  -metadata title=hello -f mov "$work/test.mov" || fail "ffmpeg could not make the movie"
ffmpeg -loglevel error -y -f lavfi -i sine=duration=1 -c:a pcm_s16le -f mov "$work/sound.mov" ||
  fail "ffmpeg could not make the sound movie"

# Codes: the same text in both forms; a control byte and a backslash escaped.
/usr/bin/python3 - "$work/test.mov" "$work/odd.mov" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
assert data.count(b'\xa9nam') == 1 and data.count(b'\xa9swr') == 1
data = data.replace(b'\xa9nam', b'\xdb\xf0am').replace(b'\xa9swr', b'\x01s\\r')
open(sys.argv[2], 'wb').write(data)
PY
text=$("$m" "$work/test.mov") || fail "movieinfo failed: $text"
json=$("$m" --json "$work/test.mov") || fail "movieinfo --json failed"
grep -qF "user data '©nam'" <<<"$text" || fail "text shows no '©nam': $text"
grep -qF '"type":"©nam"' <<<"$json" || fail "JSON shows no \"©nam\": $json"
high=$(printf '\xdb\xf0' | iconv -f MACINTOSH -t UTF-8)
text=$("$m" "$work/odd.mov")
json=$("$m" --json "$work/odd.mov")
grep -qF "user data '${high}am'" <<<"$text" || fail "text of 0xDB 0xF0 is not Mac Roman's ${high}: $text"
grep -qF "user data '\\x01s\\x5cr'" <<<"$text" || fail "text does not escape 0x01 and the backslash: $text"
grep -qF "\"type\":\"${high}am\"" <<<"$json" || fail "JSON of 0xDB 0xF0 differs from the text"
# A host program prints a plug-in's code string (Mac Roman bytes) the same way.
printf 'Print DefineEncoding(ChrB(&hDB) + ChrB(&hF0) + "am", Encodings.MacRoman)\n' >"$work/code.rbs"
host=$("$build/bin/rbhost" run "$work/code.rbs" 2>&1)
grep -qF "user data '${host}'" <<<"$text" || fail "a host program prints the code as $host, movieinfo as: $text"
grep -qF '"type":"\\x01s\\x5cr"' <<<"$json" || fail "JSON escapes differ from the text: $json"

# The sheet: 4 x 3 pictures of 160 x 120, an 8-pixel margin, 16 pixels of time.
out=$("$m" --thumbnails "$work/sheet.png" "$work/test.mov" 2>&1) || fail "--thumbnails failed: $out"
size=$(identify -format '%w %h' "$work/sheet.png" 2>&1)
[ "$size" = "680 440" ] || fail "sheet is $size, wanted 680 440"
# mean_difference A B: mean absolute byte difference of two raw files.
mean_difference() {
  /usr/bin/python3 -c 'import sys
a, b = (open(p, "rb").read() for p in sys.argv[1:3])
assert len(a) == len(b) > 0, (len(a), len(b))
print(round(sum(abs(x - y) for x, y in zip(a, b)) / len(a), 2))' "$1" "$2"
}
for i in 0 5 11; do
  t=$(/usr/bin/python3 -c "print($i * 0.5)")
  x=$((8 + (i % 4) * 168)) y=$((8 + (i / 4) * 144))
  convert "$work/sheet.png" -crop "160x120+$x+$y" -depth 8 "rgb:$work/cell$i.rgb"
  ffmpeg -loglevel error -y -ss "$t" -i "$work/test.mov" -frames:v 1 -vf scale=160:120:flags=area \
    -pix_fmt rgb24 -f rawvideo "$work/ref$i.rgb"
  d=$(mean_difference "$work/cell$i.rgb" "$work/ref$i.rgb")
  echo "picture $i at $t s: mean difference $d from ffmpeg's"
  /usr/bin/python3 -c "import sys; sys.exit(0 if $d <= 3 else 1)" ||
    fail "picture $i (at $t s) differs from ffmpeg's by $d on average"
  # Under it, its time in light ink on the dark ground.
  ink=$(convert "$work/sheet.png" -crop "160x16+$x+$((y + 120))" -threshold 50% -format '%[fx:mean]' info:)
  /usr/bin/python3 -c "import sys; sys.exit(0 if 0.02 < $ink < 0.3 else 1)" || fail "no time under picture $i ($ink)"
done
# The comparison tells times apart: the first picture is not the last.
d=$(mean_difference "$work/cell0.rgb" "$work/ref11.rgb")
echo "picture 0 against ffmpeg's at 5.5 s: $d"
/usr/bin/python3 -c "import sys; sys.exit(0 if $d > 3 else 1)" || fail "pictures at 0 s and 5.5 s differ by only $d"

# A movie a few pixels wide: its pictures decode within their rows, and each
# cell is as wide as its time (6 characters of 8 pixels, less the last gap).
ffmpeg -loglevel error -y -f lavfi -i testsrc=duration=0.5:size=8x6:rate=24 -c:v libx264 -pix_fmt yuv420p \
  -f mov "$work/tiny.mov" || fail "ffmpeg could not make the tiny movie"
out=$("$m" --thumbnails "$work/tiny.png" "$work/tiny.mov" 2>&1) || fail "--thumbnails of an 8 x 6 movie failed: $out"
size=$(identify -format '%w %h' "$work/tiny.png" 2>&1)
[ "$size" = "224 98" ] || fail "sheet of the 8 x 6 movie is $size, wanted 224 98"

# expect STATUS TEXT ARGS...
expect() {
  local want=$1 text=$2 out status
  shift 2
  out=$("$m" "$@" 2>&1)
  status=$?
  [ "$status" -eq "$want" ] && grep -qF -- "$text" <<<"$out" ||
    fail "movieinfo $* gave $status: $out (wanted $want and: $text)"
}
expect 1 "sound.mov: no video track to show" --thumbnails "$work/none.png" "$work/sound.mov"
expect 2 "--thumbnails needs the picture file to write" --thumbnails
expect 1 "cannot write $work/no/such/folder.png" --thumbnails "$work/no/such/folder.png" "$work/test.mov"
[ ! -e "$work/none.png" ] || fail "a sheet was written for a movie without pictures"
exit "$failed"
