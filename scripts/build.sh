#!/usr/bin/env bash
# Configures Vesk in build/ (after making sure the packages are there) and builds the program alone, or
# with --all every target, tests and benchmarks too; other arguments go to the configuration, e.g.
# -DVESK_WERROR=ON.
#
#   build.sh [--all] [CONFIGURATION_ARGUMENT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(--target vesk)
if [[ ${1:-} == --all ]]; then
  targets=()
  shift
fi
"$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/build" "${targets[@]}"
