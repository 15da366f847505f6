#!/usr/bin/env bash
# Drives the real program on the X server it is given (DISPLAY), under a window manager, with a private
# home folder, to check that one program runs per user: five starts at the same moment leave one program
# with all five files open, a lock file or a socket left behind does not stop the next start, a runtime
# folder with a long path still lets later starts reach the program, a start none of whose files open fails
# with the reason, no other user is handed the files of a start, and a start while the program is flooded
# with idle connections still hands its file over.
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
# True when the process shows a window.
shows_window() { xdotool search --onlyvisible --pid "$1" >/dev/null 2>&1; }
# Stops a program started here and waits for it.
stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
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

step "five starts at the same moment"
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

step "lock files that name no running program"
# A lock file that names no running program does not stop a start, whatever it holds: nothing (a crash
# right after it was made), no lock's text, or a process number now used by another program.
sleep 60 &
pids+=($!)
lock_texts=("" "not a lock" "$!
vesk
$(hostname)
")
for text in "${lock_texts[@]}"; do
  printf '%s' "$text" >"$lock"
  start_vesk
  instance=${pids[-1]}
  wait_for 'shows_window "$instance"' 15
  timeout 20 "$vesk" || fail "a later start did not reach the program started over the lock \"$text\""
  stop "$instance"
done

step "a recovery copy cut short"
# What a recovery copy being written when its program was killed left goes at the next start.
recovery=$home/.local/state/Vesk/recovery
mkdir -p "$recovery"
printf 'file:///cut/short.vesk 00\nhalf a li' >"$recovery/0123.recovery.partial"
start_vesk
instance=${pids[-1]}
wait_for 'shows_window "$instance"'
[[ ! -e $recovery/0123.recovery.partial ]] || fail "the start left a recovery copy cut short"
stop "$instance"

step "a long runtime folder"
# A runtime folder longer than a socket address may be still lets later starts reach the program.
long=$home/$(printf 'r%.0s' {1..120})
mkdir -m 700 "$long"
XDG_RUNTIME_DIR=$long start_vesk
instance=${pids[-1]}
wait_for 'shows_window "$instance"'
XDG_RUNTIME_DIR=$long timeout 20 "$vesk" "$home/Fay.vesk" ||
  fail "a start did not reach the program over a long runtime folder"
wait_for 'visible_window "Fay — 1 next"'

step "a later start none of whose files open fails and says why"
status=0
XDG_RUNTIME_DIR=$long timeout 20 "$vesk" "$home/Missing.vesk" "$home/Also missing.vesk" 2>"$home/err" ||
  status=$?
[[ $status -eq 1 ]] || fail "a start whose files all failed left with $status"
grep -q "Missing.vesk" "$home/err" || fail "a start whose files all failed did not say why: $(cat "$home/err")"
step "a later start with one file that opens succeeds"
XDG_RUNTIME_DIR=$long timeout 20 "$vesk" "$home/Missing.vesk" "$home/Gus.vesk" ||
  fail "a start with one file that opens did not succeed"
wait_for 'visible_window "Gus — 1 next"'
stop "$instance"

step "another user's runtime folder and socket"
if make_second_user; then
  # Another user who made the runtime folder, lock and socket for this user in the shared temporary
  # folder gets nothing: without a runtime folder of its own, the program keeps them in a private one.
  shared=$second_home/tmp
  mkdir -m 1777 "$shared"
  "${as_second_user[@]}" python3 "$(dirname "$0")/impostor.py" "$shared" "$(id -u)" "$(id -un)" &
  pids+=($!)
  wait_for '[[ -e $shared/ready ]]'
  env -u XDG_RUNTIME_DIR TMPDIR="$shared" "$vesk" "$home/Fay.vesk" >>"$home/vesk.log" 2>&1 &
  pids+=($!)
  instance=${pids[-1]}
  wait_for 'shows_window "$instance"'
  env -u XDG_RUNTIME_DIR TMPDIR="$shared" timeout 20 "$vesk" "$home/Gus.vesk" ||
    fail "a later start did not reach the program in its private folder"
  wait_for 'visible_window "Gus — 1 next"'
  [[ ! -e $shared/told ]] || fail "another user was handed the files: $(cat "$shared/told")"
  stop "$instance"

  # A program of another user answering at the socket in the user's own runtime folder (only root can put
  # one there) is told nothing, and the start says why it leaves.
  run=$second_home/run
  "${as_second_user[@]}" mkdir -m 700 "$run"
  second_uid=$(id -u "$second_user")
  python3 "$(dirname "$0")/impostor.py" "$run" "$second_uid" &
  impostor=$!
  pids+=($impostor)
  wait_for '[[ -e $run/ready ]]'
  status=0
  "${as_second_user[@]}" timeout 20 "$vesk" "$second_home/Jo.vesk" 2>"$home/refused.log" || status=$?
  [[ $status -eq 1 ]] || fail "the start handed its files to another user's program (status $status)"
  grep -q "another user" "$home/refused.log" || fail "the start did not say why it left: $(cat "$home/refused.log")"
  [[ ! -e $run/told ]] || fail "another user's program was told: $(cat "$run/told")"
  stop "$impostor"
fi

step "a start after the program was killed"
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

step "a start during a flood of connections"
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
