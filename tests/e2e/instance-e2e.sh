#!/usr/bin/env bash
# Drives the real program on the X server it is given (DISPLAY), under a window manager, with a private
# home folder, to check that one program runs per user: five starts at the same moment leave one program
# with all five files open, a socket and lock file left by a killed program do not stop the next start,
# and a start while the program is flooded with idle connections still hands its file over.
set -euo pipefail
vesk=$1
# The usual limit on open files, which the flood below is meant to run into.
ulimit -S -n 1024
source "$(dirname "$0")/e2e-common.sh"
socket=$home/vesk-$(id -u).socket
lock=$home/vesk-$(id -u).lock

# How many of the given processes still run.
running() {
  local count=0
  for pid in "$@"; do
    if kill -0 "$pid" 2>/dev/null; then count=$((count + 1)); fi
  done
  echo "$count"
}
# True when the open-file list stored at quitting names every given file.
stored_open_files() {
  python3 - "$home/.config/Vesk/Vesk.conf" "$@" <<'EOF'
import re, sys
line = next(l for l in open(sys.argv[1]) if l.startswith("openDocumentBookmarks="))
unescape = lambda match: chr(int(match.group(1), 16)) if match.group(1) else "\0"
stored = re.sub(r"\\x([0-9a-fA-F]{1,2})|\\0", unescape, line).encode("latin-1")
sys.exit(0 if all(f"/{name}.vesk".encode("utf-16-be") in stored for name in sys.argv[2:]) else 1)
EOF
}

start_window_manager

for name in Ana Ben Cat Dan Eve Fay Gus Hal; do printf '%s\n---\n---\n' "Call $name" >"$home/$name.vesk"; done

# Five starts at the same moment: one of them runs, the other four hand their files to it and leave.
first=${#pids[@]}
for name in Ana Ben Cat Dan Eve; do start_vesk "$home/$name.vesk"; done
starts=("${pids[@]:first}")
wait_for '[[ $(running "${starts[@]}") -le 1 ]]' 30
[[ $(running "${starts[@]}") -eq 1 ]] || fail "no start kept running"
sleep 1
[[ $(running "${starts[@]}") -eq 1 ]] || fail "more than one program is running"
wait_for 'visible_window "next$"'
focus_window "next$"
xdotool key ctrl+q
wait_for '[[ $(running "${starts[@]}") -eq 0 ]]'
stored_open_files Ana Ben Cat Dan Eve || fail "not all five files were open: $(cat "$home/vesk.log")"

# A program killed outright leaves its socket and lock file behind; the next start runs all the same and
# answers the start after it.
start_vesk "$home/Fay.vesk"
wait_for 'visible_window "Fay — 1 next"'
kill -9 "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
[[ -S $socket && -e $lock ]] || fail "the killed program left no socket and lock file to test with"
start_vesk "$home/Gus.vesk"
instance=${pids[-1]}
wait_for 'visible_window "Gus — 1 next"'
timeout 20 "$vesk" "$home/Hal.vesk" || fail "the start after the restart did not leave"
wait_for 'visible_window "Hal — 1 next"'

# A start while something holds a thousand idle connections to the program still reaches it.
printf 'Later\n---\n---\n' >"$home/Ivy.vesk"
python3 - "$socket" "$home/flood-ready" <<'EOF' &
import errno, resource, socket, sys, time
_, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
held = []
for _ in range(1100):
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.setblocking(False)
    deadline = time.monotonic() + 2
    while (code := connection.connect_ex(sys.argv[1])) == errno.EAGAIN and time.monotonic() < deadline:
        time.sleep(0.01)
    if code != 0:
        break
    held.append(connection)
open(sys.argv[2], "w").write(f"{len(held)}\n")
time.sleep(60)
EOF
pids+=($!)
wait_for '[[ -s $home/flood-ready ]]' 30
timeout 20 "$vesk" "$home/Ivy.vesk" || fail "the start during the flood did not leave"
wait_for 'visible_window "Ivy — 1 next"'
kill -0 "$instance" 2>/dev/null || fail "the program did not survive the flood"

echo "1 passed, 0 failed"
