# Sourced by the end-to-end scripts that drive the program on the X server they are given (DISPLAY): a
# private home folder that holds the runtime and settings folders too, the processes started (stopped at
# exit), and waiting on what the X server shows. The sourcing script sets vesk to the program.
source "$(dirname "${BASH_SOURCE[0]}")/progress.sh"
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

# The step the script has reached, said as it starts and named by a failure.
current_step=
step() {
  current_step=$*
  announce "$current_step"
}
# With E2E_SHOT=path.png set, a failure also lists the windows, takes a screenshot and prints the program's log.
fail() {
  echo "FAIL${current_step:+ [$current_step]}: $*" >&2
  if [[ -n "${E2E_SHOT:-}" ]]; then
    xdotool search --onlyvisible --name . getwindowname %@ >&2 || true
    import -window root "$E2E_SHOT" || true
    cat "$home/log" "$home/vesk.log" >&2 2>/dev/null || true
  fi
  exit 1
}
# Waits until a condition holds, for up to 30 seconds unless told otherwise: what comes at once on a quiet
# machine can take many seconds on a loaded one, and only a failure waits the whole time.
wait_for() { holds_within "$1" "${2:-30}" || fail "timed out after ${2:-30} s waiting for: $1"; }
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
