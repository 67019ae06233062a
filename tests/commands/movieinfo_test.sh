#!/usr/bin/env bash
# movieinfo as a user meets it: --help, a wrong command line, and files that
# are not movies, each with its message in words and the engine's code.
set -uo pipefail
build=$1
m=$build/bin/movieinfo
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# expect STATUS TEXT ARGS...: the command's status, and TEXT in what it prints.
expect() {
  local want=$1 text=$2 out status
  shift 2
  out=$("$m" "$@" 2>&1)
  status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: movieinfo $* gave status $status (wanted $want) and printed:"
    echo "$out"
    echo "   (wanted a line with: $text)"
    failed=1
  fi
}
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$work/picture.png"
printf '\xff\xd8\xff\xe0\0\x10JFIF' >"$work/photo.mov"
printf 'just some words\n' >"$work/notes.mov"
: >"$work/empty.mov"
head -c 100 "$build/test_movies/ffmpeg_small.mov" >"$work/cut.mov"
expect 0 "usage: movieinfo [--json] [--atoms] FILE" --help
expect 0 "usage: movieinfo" -h
expect 0 "movieinfo " --version
expect 2 "movieinfo: unknown option --bogus" --bogus "$work/cut.mov"
expect 2 "movieinfo: a FILE is needed"
expect 2 "movieinfo: one FILE expected" a.mov b.mov
expect 1 "picture.png: not a movie: a PNG picture (error -2048)" "$work/picture.png"
expect 1 "photo.mov: not a movie: a JPEG picture (error -2048)" "$work/photo.mov"
expect 1 "notes.mov: not a movie: a text file (error -2048)" "$work/notes.mov"
expect 1 "empty.mov: an empty file (error -2048)" "$work/empty.mov"
expect 1 "cut.mov: not a movie: no movie atom in it (error -2048)" "$work/cut.mov"
expect 1 "gone.mov: no such file (error -43)" "$work/gone.mov"
expect 1 ": a folder, not a file (error -43)" "$work"
expect 0 "vide" "$build/test_movies/ffmpeg_small.mov"
exit "$failed"
