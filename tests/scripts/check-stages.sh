#!/usr/bin/env bash
# Runs stages through the stage runner of the test script: a failing stage does not keep the later ones
# from running, a stage stops at its first failing command even when its last one succeeds, every stage
# gets its summary line, and the run fails when any stage failed.
#
#   check-stages.sh SCRIPTS_DIR
set -euo pipefail
source "$1/stages.sh"
# Stages run in subshells: what they did is written down in a file.
ran=$(mktemp)
trap 'rm -f "$ran"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

builds_then_passes() {
  false # a build that fails
  echo "the commands after the failed build" >>"$ran"
}
passes() { echo "$1" >>"$ran"; }
exits() { exit "$1"; }

run_stage "first" passes "the first stage"
run_stage "broken build" builds_then_passes
run_stage "exiting" exits 3
run_stage "last" passes "the last stage"
status=0
summary=$(report_stages) || status=$?

grep -q "after the failed build" "$ran" && fail "a stage went on after a failing command"
grep -q "the last stage" "$ran" || fail "a stage after a failed one did not run: ran $(cat "$ran")"
[[ $status -ne 0 ]] || fail "the run succeeded with failed stages"
expected=("passed: first" "FAILED: broken build (exit status 1" "FAILED: exiting (exit status 3" "passed: last")
for line in "${expected[@]}"; do
  grep -qF -- "$line" <<<"$summary" || fail "no summary line \"$line\" in:"$'\n'"$summary"
done

# All stages passing: the run succeeds.
stage_lines=()
stages_failed=0
run_stage "only" passes "the only stage"
report_stages >/dev/null || fail "the run failed with every stage passed"

[[ $failures -eq 0 ]] || exit 1
echo "stage checks passed"
