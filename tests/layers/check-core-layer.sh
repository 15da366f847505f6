#!/usr/bin/env bash
# Fails when the core includes anything above it: a header of another layer of the program, or a Qt header
# that is not QtCore's (the core runs without a display).
#
#   check-core-layer.sh SOURCE_ROOT QTCORE_INCLUDE_DIR
set -euo pipefail
source_root=$1
qtcore=$2
status=0
while IFS=: read -r file line include; do
  header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/' <<<"$include")
  case "$include" in
    *'"'*)
      [[ "$header" == core/* ]] && continue ;;
    *)
      [[ "$header" != Q* && "$header" != Qt* ]] && continue
      [[ -e "$qtcore/${header#QtCore/}" ]] && continue ;;
  esac
  echo "$file:$line: the core may not include $header" >&2
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$source_root/src/core" | sed -E 's/^([^:]+):([0-9]+):/\1:\2:/')
exit "$status"
