#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what desktops read from there: a valid desktop
# entry under the name the program gives itself, naming the icon; the icon as a drawing and at every fixed
# size of the theme, for the program and for its file type; the file type itself; and the desktops' caches
# of file types and of the programs that open them, brought up to date by an install but not by one staged
# into DESTDIR for a package.
#
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

env -u DESTDIR cmake --install "$build" --prefix "$prefix" >/dev/null

entry=$prefix/share/applications/vesk.desktop
if [[ -f "$entry" ]]; then
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
  grep -qx 'Icon=vesk' "$entry" || fail "the desktop entry names no icon vesk"
else
  fail "no $entry"
fi

icons=$prefix/share/icons/hicolor
for name in apps/vesk mimetypes/application-x-vesk; do
  [[ -s "$icons/scalable/$name.svg" ]] || fail "no scalable/$name.svg"
  for size in 16 24 32 48 64 128 256; do
    picture=$icons/${size}x${size}/$name.png
    if [[ -f "$picture" ]]; then
      actual=$(identify -format '%wx%h' "$picture")
      [[ "$actual" == "${size}x${size}" ]] || fail "$picture is $actual"
    else
      fail "no $picture"
    fi
  done
done

types=$prefix/share/mime/packages/vesk.xml
grep -q '<icon name="application-x-vesk"/>' "$types" || fail "the file type names no icon"
grep -qs 'application/x-vesk:\*\.vesk$' "$prefix/share/mime/globs2" || fail "after the install *.vesk is not of the type"
grep -qsx 'application/x-vesk=vesk.desktop;' "$prefix/share/applications/mimeinfo.cache" ||
  fail "after the install the type is not opened by vesk.desktop"

# A staged install writes below DESTDIR and makes no cache, there or at the prefix it names.
stage=$prefix/stage
DESTDIR=$stage cmake --install "$build" --prefix "$prefix/package" >/dev/null
[[ -f $stage$prefix/package/share/mime/packages/vesk.xml ]] || fail "the staged install put no file type in DESTDIR"
for cache in share/mime/globs2 share/applications/mimeinfo.cache; do
  [[ -e $stage$prefix/package/$cache || -e $prefix/package/$cache ]] && fail "a staged install made $cache"
done

[[ $failures -eq 0 ]] || exit 1
echo "install checks passed"
