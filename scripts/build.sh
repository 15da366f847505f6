#!/usr/bin/env bash
# Configures and builds Vesk into build/ (after making sure the packages are there); arguments go to the
# configuration, e.g. -DVESK_WERROR=ON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/build"
