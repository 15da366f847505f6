#!/usr/bin/env bash
# Builds the program alone (tests and benchmarks are built by run-tests.sh) and starts it with the given files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "$root/build/src/app/vesk" "$@"
