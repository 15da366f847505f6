#!/usr/bin/env bash
# Fails when a file includes a header of a layer it may not use. The compiler refuses most such includes,
# since each layer's library sees only its own folder and the layers it links; it cannot refuse an include
# in a header that only a higher layer compiles, nor a path found beside the file ("../panel/X.h"). The
# core, besides, includes no Qt header but QtCore's: it runs without a display.
#
#   check-layers.sh SOURCE_ROOT QTCORE_INCLUDE_DIR FOLDER=ALLOWED,FOLDERS...
set -euo pipefail
source_root=$1
qtcore=$2
shift 2

# The layers each layer may include, from the build's layer table.
declare -A may_use=()
for layer in "$@"; do
  may_use[${layer%%=*}]=" ${layer#*=} "
  may_use[${layer%%=*}]=${may_use[${layer%%=*}]//,/ }
done

# The layer of a path below src/ into REPLY: the longest layer folder it lies in.
layer_of() {
  REPLY=
  local folder
  for folder in "${!may_use[@]}"; do
    [[ $1 == "$folder"/* && ${#folder} -gt ${#REPLY} ]] && REPLY=$folder
  done
  return 0
}

# Why the include on a line breaks a rule, into REPLY; empty when it keeps them.
broken_rule() {
  local file=$1 layer=$2 quote=$3 header=$4
  REPLY=
  if [[ /$header/ == */../* || /$header/ == */./* ]]; then
    REPLY="a path leaving the include root"
  elif [[ $quote == '"' && $header == */* && -e ${file%/*}/$header ]]; then
    REPLY="a path found beside the file rather than in the include root"
  elif [[ $header == Q* ]]; then
    [[ $layer != core || -e "$qtcore/${header#QtCore/}" ]] || REPLY="a Qt header other than QtCore's"
  elif [[ $header == */* ]]; then
    layer_of "$header"
    if [[ -n $REPLY && ${may_use[$layer]} != *" $REPLY "* ]]; then
      REPLY="of a layer it may not use"
    else
      REPLY=
    fi
  fi
}

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
status=0
while IFS=: read -r file line text; do
  [[ $text =~ $include_line ]] || continue
  quote=${BASH_REMATCH[1]} header=${BASH_REMATCH[2]}
  layer_of "${file#"$source_root"/src/}"
  [[ -n $REPLY ]] || continue
  broken_rule "$file" "$REPLY" "$quote" "$header"
  [[ -z $REPLY ]] && continue
  echo "$file:$line: $header is $REPLY" >&2
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "$source_root/src")
exit "$status"
