#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what desktops read from there: a valid desktop
# entry under the name the program gives itself, naming the icon; the icon as a drawing and at every fixed
# size of the theme, for the program and for its file type; and the file type itself.
#
#   check-install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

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
# It warns on every run that the prefix is not where desktops look; only its verdict counts here.
update-mime-database "$prefix/share/mime" 2>/dev/null || fail "the file type does not load"
grep -q 'application/x-vesk' "$prefix/share/mime/globs2" || fail "*.vesk is not of the type"

[[ $failures -eq 0 ]] || exit 1
echo "install checks passed"
