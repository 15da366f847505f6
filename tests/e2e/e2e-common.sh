# Sourced by the end-to-end scripts that drive the program on the X server they are given (DISPLAY): a
# private home folder that holds the runtime and settings folders too, the processes started (stopped at
# exit), and waiting on what the X server shows. The sourcing script sets vesk to the program.
home=$(mktemp -d)
chmod 700 "$home"
export HOME=$home XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=xcb
pids=()
second_user=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home" "${second_home:-}"
  if [[ -n $second_user ]]; then userdel "$second_user" 2>/dev/null || true; fi
}
trap cleanup EXIT

# With E2E_SHOT=path.png set, a failure also lists the windows, takes a screenshot and prints the program's log.
fail() {
  echo "FAIL: $*" >&2
  if [[ -n "${E2E_SHOT:-}" ]]; then
    xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
    import -window root "$E2E_SHOT" || true
    cat "$home/log" "$home/vesk.log" >&2 2>/dev/null || true
  fi
  exit 1
}
# Polls a condition, for up to 10 seconds unless told otherwise.
wait_for() {
  for _ in $(seq $((${2:-10} * 10))); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for: $1"
}
visible_window() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
start_vesk() {
  "$vesk" "$@" >>"$home/vesk.log" 2>&1 &
  pids+=($!)
}
focus_window() {
  local window
  window=$(xdotool search --onlyvisible --name "$1" | head -1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus --sync "$window"
  sleep 0.3
}
# A throwaway second user with a private home folder (second_home), for the steps about what another user
# on the machine can do; says why and fails where none can be made (only root can).
make_second_user() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: the steps with a second user need root to make one"
    return 1
  fi
  second_user=vesk-e2e-$$
  if ! useradd --system --no-create-home --shell /usr/sbin/nologin --user-group "$second_user"; then
    echo "SKIP: useradd could not make a second user"
    second_user=
    return 1
  fi
  second_home=$(mktemp -d)
  chown "$second_user:" "$second_home"
  chmod 700 "$second_home"
  # Put before a command, runs it as the second user in its home folder, which holds its runtime and
  # settings folders; in the same process, so that a program started in the background can be stopped.
  as_second_user=(setpriv --reuid="$second_user" --regid="$second_user" --clear-groups
    env HOME="$second_home" XDG_RUNTIME_DIR="$second_home/run" XDG_CONFIG_HOME="$second_home/.config")
}
start_window_manager() {
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
}
