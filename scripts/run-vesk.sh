#!/usr/bin/env bash
# Builds Vesk and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
if [[ ! -x "$root/build/src/app/vesk" ]]; then
  echo "The application shell is not built yet: only the core library and its tests exist."
  exit 0
fi
exec "$root/build/src/app/vesk" "$@"
