#!/usr/bin/env bash
# install_test.sh BUILD SOURCE: installs the build as a user would (DESTDIR,
# a prefix, the tree moved elsewhere, the Debian package in a scratch root)
# and runs the installed commands there: the demo, one example of every
# library, movieinfo and the manual pages. Nothing of the build folder may be
# needed by the installed tree, so the build's variables are dropped.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
mkdir -p "$build/Testing"
work=$(mktemp -d "$build/Testing/install.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset RB_BUILD_DIR RB_PLUGIN_DIR RB_SOURCE_DIR
# Temporary files and named objects of this run only: examples use fixed names.
export TMPDIR=$work/tmp RB_PLATFORM_RUNTIME_DIR=$work/objects
mkdir -p "$TMPDIR"
cd "$work"  # no build/plugins below the current folder either

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

# The deliverables the build made: every lib<Name>.so in build/plugins.
mapfile -t deliverables < <(cd "$build/plugins" && ls lib*.so | sed 's/^lib//; s/\.so$//')
((${#deliverables[@]} >= 11)) || fail "only ${#deliverables[@]} plug-ins in $build/plugins"

# check_layout P: the installed files and their run paths.
check_layout() {
  local p=$1
  for f in bin/rbhost bin/movieinfo bin/rb_console_relay share/doc/rbhost/README.md \
           share/doc/rbhost/language.md share/doc/rbhost/examples/README.md \
           share/doc/rbhost/examples/string_tour.rbs share/man/man1/rbhost.1 share/man/man1/movieinfo.1; do
    [ -e "$p/$f" ] || fail "$p/$f is missing"
  done
  local libdirs=("$p"/lib/*/rbhost)
  ((${#libdirs[@]} == 1)) && [ -d "${libdirs[0]}" ] || fail "no single $p/lib/<triplet>/rbhost"
  [ "$(basename "$(dirname "${libdirs[0]}")")" = "$(gcc -print-multiarch)" ] || fail "${libdirs[0]} is not under the multiarch triplet"
  for d in "${deliverables[@]}"; do
    [ -f "${libdirs[0]}/plugins/lib$d.so" ] || fail "plug-in $d not installed"
  done
  local installed
  installed=$(ls "${libdirs[0]}/plugins" | wc -l)
  ((installed == ${#deliverables[@]})) || fail "$installed plug-ins installed, ${#deliverables[@]} built (test plug-ins installed?)"
  # Every ELF file finds its libraries relative to itself, never in the build.
  while IFS= read -r f; do
    local rp
    rp=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p; s/.*(RPATH).*\[\(.*\)\]/\1/p')
    case "$rp" in
      '$ORIGIN'*) ;;
      *) fail "$f has run path '$rp'" ;;
    esac
    [[ "$rp" != *"$build"* ]] || fail "$f has the build's path in its run path"
  done < <(find "$p/bin" "$p/lib" -type f \( -name '*.so' -o -perm -u+x \))
}

# check_runs P: the installed commands, run from P alone.
check_runs() {
  local p=$1 ex=$1/share/doc/rbhost/examples out
  out=$("$p/bin/rbhost" run "$ex/string_tour.rbs") || fail "the demo failed from $p"
  grep -q "Cr&egrave;me" <<<"$out" || fail "the demo printed: $out"
  # One example of every library; each row: the program and its arguments, then a line it prints.
  local movies=$build/test_movies
  local rows=(
    "basics.rbs Ada Grace|odd squares: 1 9 25"
    "string_tour.rbs|  decoded:              Crème brûlée"
    "timer_echo.rbs|client: echo hello, echo"
    "cipher_interface.rbs|AES_CBC back:   Meet me at the usual place at nine."
    "photo_effects.rbs|trimmed: 52x36"
    "utilities.rbs|four-character code MooV: 4D6F6F56, back: MooV"
    "large_file.rbs|read back: past five GiB"
    "movie_tour.rbs $movies/ffmpeg_small.mov $work/saved.mov|saved and opened again: 2.000 s"
    "movie_report.rbs $movies/ffmpeg_report.mov|udta (c)nam: Report title"
    "single_instance.rbs 0|/proc: True proc names up to 255"
  )
  for row in "${rows[@]}"; do
    local cmd=${row%%|*} want=${row#*|} args
    read -ra args <<<"$cmd"
    out=$("$p/bin/rbhost" run "$ex/${args[0]}" "${args[@]:1}" 2>&1) || fail "$cmd failed from $p: $out"
    grep -qF -- "$want" <<<"$out" || fail "$cmd from $p did not print '$want': $out"
  done
  out=$("$p/bin/rbhost" --version) || fail "rbhost --version failed from $p"
  grep -qx "plug-ins: $p/lib/.*/rbhost/plugins" <<<"$out" || fail "rbhost --version from $p printed: $out"
  out=$("$p/bin/rbhost" list) || fail "rbhost list failed from $p: $out"
  for d in "${deliverables[@]}"; do
    grep -q "^  $d  *[0-9]* class" <<<"$out" || fail "rbhost list from $p does not show $d: $out"
  done
  out=$(printf '#plugin "ZPXStringPlugin"\nPrint EncodingToHTMLZPX("<b>")\n' | "$p/bin/rbhost" run -) || fail "rbhost run - failed from $p"
  [ "$out" = "&lt;b&gt;" ] || fail "rbhost run - from $p printed: $out"
  # Every deliverable loads by name from the installed folder.
  for d in "${deliverables[@]}"; do
    "$p/bin/rbhost" inspect "$d" >/dev/null || fail "rbhost inspect $d failed from $p"
  done
  out=$("$p/bin/movieinfo" "$movies/ffmpeg_small.mov") || fail "movieinfo failed from $p"
  grep -q "vide" <<<"$out" || fail "movieinfo printed: $out"
  for page in rbhost movieinfo; do
    out=$(MANPATH="$p/share/man" MANPAGER=cat MANWIDTH=80 man "$page" 2>&1) || fail "man $page: $out"
    grep -q "SYNOPSIS" <<<"$out" || fail "man $page printed: $out"
  done
}

step "DESTDIR"
DESTDIR=$work/stage cmake --install "$build" --prefix /opt/rbhost >/dev/null
check_layout "$work/stage/opt/rbhost"

step "prefix, then the tree moved"
cmake --install "$build" --prefix "$work/first" >/dev/null
check_layout "$work/first"
check_runs "$work/first"
mv "$work/first" "$work/moved"
check_runs "$work/moved"

step "Debian package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/rbhost ./usr/bin/movieinfo ./usr/bin/rb_console_relay ./usr/share/man/man1/rbhost.1 \
         "./usr/lib/$(gcc -print-multiarch)/rbhost/plugins/libZPXStringPlugin.so" ./usr/share/doc/rbhost/README.md; do
  grep -qF " $f" <<<"$contents" || fail "$f is not in the package"
done
# Its dependencies are the packages that hold the libraries the build linked
# (the NEEDED entries of what was installed, as the loader finds them).
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/ *| */\n/g; s/, */\n/g' <<<"$depends")
while IFS= read -r f; do
  needed=$(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  while read -r name _ path _; do
    grep -qxF "$name" <<<"$needed" && [[ "$path" == /* && "$name" != librb_* ]] || continue
    real=$(realpath "$path")
    # With /lib merged into /usr/lib, dpkg knows a library by either name.
    pkg=$(dpkg -S "$real" "${real#/usr}" "$path" 2>/dev/null | head -n1 | cut -d: -f1) || true
    [ -n "$pkg" ] || fail "no Debian package holds $path ($f)"
    grep -qxF "$pkg" <<<"$depends_names" || fail "the package does not depend on $pkg ($name of $f): $depends"
  done < <(ldd "$f")
done < <(find "$work/moved" -type f \( -name '*.so' -o -perm -u+x \) ! -name '*.rbs' ! -name '*.md')
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
if dpkg --root="$root" --force-not-root --force-depends --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1; then
  dpkg --root="$root" -s rbhost | grep -q "Status: install ok installed" || fail "dpkg did not record the package"
else
  echo "   dpkg cannot install into a scratch root here ($(tail -n1 "$work/dpkg.log")); unpacking it instead"
  dpkg-deb -x "$deb" "$root"
fi
check_layout "$root/usr"
check_runs "$root/usr"
echo "-- installed trees work"
