#!/usr/bin/env bash
# Fails when a file includes a header of a layer it may not use. Every library sees every header below src/,
# so the build alone would not notice. The core, besides, includes no Qt header but QtCore's: it runs
# without a display.
#
#   check-layers.sh SOURCE_ROOT QTCORE_INCLUDE_DIR
set -euo pipefail
source_root=$1
qtcore=$2

# The layers each layer may include, from the bottom up (ARCHITECTURE.md).
declare -A may_use=(
  [core]="core"
  [platform]="core platform"
  [platform/shortcuts]="core platform platform/shortcuts"
  [platform/capture]="core platform platform/capture"
  [platform/session]="core platform platform/shortcuts platform/capture platform/session"
  [document]="core platform document"
  [capture]="core platform platform/capture capture"
  [panel]="core platform document panel"
  [app]="core platform platform/shortcuts platform/capture platform/session document capture panel app"
)

top_folders=(core platform document capture panel app)

# The layer of a path below src/ into REPLY: its top folder, or the platform library folder it is in.
layer_of() {
  case $1 in
    platform/*/*) REPLY=${1%/*} ;;
    *) REPLY=${1%%/*} ;;
  esac
}

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
status=0
while IFS=: read -r file line text; do
  [[ $text =~ $include_line ]] || continue
  quote=${BASH_REMATCH[1]} header=${BASH_REMATCH[2]}
  layer_of "${file#"$source_root"/src/}"
  layer=$REPLY
  if [[ $quote == '"' ]]; then
    # A name without a folder is the file's own neighbour, such as its generated .moc.
    [[ $header == */* ]] || continue
    layer_of "$header"
    [[ " ${may_use[$layer]-} " == *" $REPLY "* ]] && continue
  else
    [[ $layer == core && $header == Q* && ! -e "$qtcore/${header#QtCore/}" ]] || continue
  fi
  echo "$file:$line: $layer may not include $header" >&2
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "${top_folders[@]/#/$source_root/src/}")
exit "$status"
