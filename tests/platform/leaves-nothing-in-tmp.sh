#!/usr/bin/env bash
# Runs widget tests on a /tmp of their own and checks that they leave nothing there: the runtime folder made
# for them goes, with what the tests left in it (the single-instance tests leave a lock file).
#
#   leaves-nothing-in-tmp.sh TEST_PROGRAM
set -euo pipefail
if ! unshare --mount --propagation private true 2>/dev/null; then
  echo "SKIP: a /tmp of the test's own needs a mount namespace, which only root can make"
  exit 77
fi
exec unshare --mount --propagation private bash -c '
  set -euo pipefail
  mount -t tmpfs none /tmp
  "$1" --gtest_filter="SingleInstanceTest.*" >/dev/null
  left=$(ls -A /tmp)
  if [[ -n $left ]]; then
    echo "FAIL: the tests left in /tmp: $left" >&2
    exit 1
  fi
  echo "1 passed, 0 failed"' - "$1"
