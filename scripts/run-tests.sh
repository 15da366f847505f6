#!/usr/bin/env bash
# Builds Vesk and runs every test: unit, widget (offscreen) and end-to-end (Xvfb); then the unit and widget
# tests again under the address and undefined-behaviour sanitizers, in a build of their own
# (build-sanitize/); then fuzzes the file format for a minute. Each stage runs whatever the ones before it
# found; a summary line a stage ends the run, which fails when any stage failed. Arguments go to each
# ctest run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/stages.sh"
"$root/scripts/setup-debian.sh"

plain_tests() {
  "$root/scripts/build.sh" --all -DVESK_WERROR=ON -DBUILD_TESTING=ON
  cd "$root/build"
  ctest --output-on-failure --parallel "$(nproc)" "$@"
}
sanitized_tests() {
  local sanitized="$root/build-sanitize"
  cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_WERROR=ON \
    -DBUILD_TESTING=ON -DVESK_SANITIZE=ON >/dev/null
  cmake --build "$sanitized"
  cd "$sanitized"
  ctest --output-on-failure --parallel "$(nproc)" -L 'unit|widget' "$@"
}

run_stage "tests" plain_tests "$@"
run_stage "tests under the sanitizers" sanitized_tests "$@"
# A minute of fuzzing the file format; longer by hand with scripts/run-fuzz.sh SECONDS.
run_stage "a minute of fuzzing" "$root/scripts/run-fuzz.sh" 60
report_stages
