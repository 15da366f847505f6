#!/usr/bin/env bash
# Builds Vesk and runs every test: unit, widget (offscreen) and end-to-end (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
