# Sourced by the end-to-end scripts that drive the program on the X server they are given (DISPLAY): a
# private home folder that holds the runtime and settings folders too, the processes started (stopped at
# exit), and waiting on what the X server shows. The sourcing script sets vesk to the program.
home=$(mktemp -d)
chmod 700 "$home"
export HOME=$home XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=xcb
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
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
start_window_manager() {
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
}
