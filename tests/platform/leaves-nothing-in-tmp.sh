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
# The program is opened before the fresh /tmp is mounted and run through that descriptor, so it is found
# also when the build lies under /tmp. These tests need no screen of a given size, so the off-screen
# display is asked for by name rather than with the screen file of the source folder, which may lie there too.
exec 3<"$1"
exec unshare --mount --propagation private env QT_QPA_PLATFORM=offscreen bash -c '
  set -euo pipefail
  mount -t tmpfs none /tmp
  /proc/self/fd/3 --gtest_filter="SingleInstanceTest.*" >/dev/null
  left=$(ls -A /tmp)
  if [[ -n $left ]]; then
    echo "FAIL: the tests left in /tmp: $left" >&2
    exit 1
  fi
  echo "1 passed, 0 failed"'
