#!/usr/bin/env bash
# Runs a command on a private, headless X server and exits with the command's status.
#
#   with-xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] [--] COMMAND [ARGUMENT...]
#
# Xvfb picks a free display by itself and says which once it accepts clients; the command runs with DISPLAY
# set to it, and the server is stopped afterwards, also when the command fails or the script is
# interrupted. The server's own messages are shown only when it fails to start.
set -euo pipefail

screen=1280x800x24
while [[ $# -gt 0 ]]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [--screen WIDTHxHEIGHTxDEPTH] [--] COMMAND [ARGUMENT...]" >&2
  exit 2
fi

work=$(mktemp -d)
server=
stop() {
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" 2>"$work/server.log" &
server=$!

# The display number is written once the server is ready; give up when it dies or takes over 10 s.
source "$(dirname "$0")/progress.sh"
holds_within '[[ -s "$work/display" ]] || ! kill -0 "$server" 2>/dev/null' 10 || true
if [[ ! -s "$work/display" ]]; then
  echo "Xvfb did not start" >&2
  cat "$work/server.log" >&2
  exit 1
fi

status=0
DISPLAY=":$(<"$work/display")" "$@" || status=$?
exit "$status"
