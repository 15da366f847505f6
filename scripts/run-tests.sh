#!/usr/bin/env bash
# Builds Vesk and runs every test: unit, widget (offscreen) and end-to-end (Xvfb), then fuzzes the file
# format for a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" -DVESK_WERROR=ON -DBUILD_TESTING=ON
cd "$root/build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
# A minute of fuzzing the file format; longer by hand with scripts/run-fuzz.sh SECONDS.
"$root/scripts/run-fuzz.sh" 60
