#!/usr/bin/env bash
# Fuzzes the reader and writer of task-list files for SECONDS (60 by default): builds the fuzz target with
# clang into build-fuzz/ and runs it from the committed seeds. What it finds is kept in
# build-fuzz/findings/; a failing input stops it and is saved there as crash-*. Longer by hand:
#   ./scripts/run-fuzz.sh 3600
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"
"$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVESK_FUZZ=ON >/dev/null
cmake --build "$build" --target document_fuzzer
mkdir -p "$build/findings"
# New inputs go to the first folder, so the committed seeds stay as they are.
"$build/tests/fuzz/document_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tests/fuzz/vesk.dict" -artifact_prefix="$build/findings/" -print_final_stats=1 \
  "$build/findings" "$root/tests/fuzz/corpus"
