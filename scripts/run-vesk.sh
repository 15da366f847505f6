#!/usr/bin/env bash
# Builds Vesk and starts it with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "$root/build/src/app/vesk" "$@"
