# Sourced by scripts that run several stages to the end whatever fails: each stage runs, its outcome is
# kept, and a summary line a stage is printed once all have run.
#
#   run_stage NAME COMMAND [ARGUMENT...]   runs a stage; the next one runs whatever its outcome
#   report_stages                          prints the summary; fails when any stage failed
stage_lines=()
stages_failed=0

# The command stops at its first failing command, as a script under set -e does. Call it as a plain
# command: as an if's condition or beside || or &&, bash would ignore set -e inside the stage, and a stage
# whose build failed could pass on its last command.
run_stage() {
  local name=$1 status=0 started=$SECONDS
  shift
  echo "=== $name"
  local -
  set +e
  (
    set -e
    "$@"
  )
  status=$?
  local took="$(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
  if [[ $status -eq 0 ]]; then
    stage_lines+=("passed: $name ($took)")
  else
    stage_lines+=("FAILED: $name (exit status $status, $took)")
    stages_failed=$((stages_failed + 1))
  fi
}

report_stages() {
  echo "=== summary"
  printf '%s\n' "${stage_lines[@]}"
  [[ $stages_failed -eq 0 ]]
}
