#!/usr/bin/env bash
# Drives the real program on the X server it is given (DISPLAY), under a window manager, with a private
# home folder, while other programs write its files; every check is made on the files on disk.
#
#   files-e2e.sh VESK
set -euo pipefail
vesk=$1
source "$(dirname "$0")/e2e-common.sh"

active_window_is() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == "$1"* ]]; }
# Waits for the window with this title and makes it the active one, as a click on it would.
activate() {
  local title=$1
  wait_for 'visible_window "$title"' || fail "no window \"$title\""
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "$title" | head -1)" >/dev/null 2>&1 || true
  wait_for 'active_window_is "$title"' || fail "the window \"$title\" did not become active"
}
# A checksum of what the window shows itself (not its frame).
window_pixels() { import -window "$1" rgb:- 2>/dev/null | md5sum; }
# True once two looks at the window in a row see the same, which is kept in shown.
window_settled() {
  local first
  first=$(window_pixels "$1")
  shown=$(window_pixels "$1")
  [[ $first == "$shown" ]]
}
# Leaves the list for the editor and waits until the list has been drawn as a window that was left (its
# selected task in the colours of an inactive window). The focus moves at once, but Vesk's toolkit decides
# that the program was left only a moment later; a window brought back before then was never left, so it has
# not come back either, and what happened meanwhile waits for the next time it does.
leave_for_editor() {
  local window shown
  window=$(xdotool search --onlyvisible --name "$1" | head -1)
  wait_for 'window_settled "$window"' || fail "the window \"$1\" did not settle"
  activate "Editor"
  wait_for '[[ "$(window_pixels "$window")" != "$shown" ]]' ||
    fail "the window \"$1\" was not drawn as left"
}
# Closes the alert with Return. An alert ignores the keys that reach it in its first moments, as keys typed
# before it came, and from here there is no telling when those are over: while the alert is still the
# active window a while after the last Return, it is pressed again.
close_alert() {
  local deadline=$((SECONDS + 30))
  until ! visible_window "^Vesk$"; do
    ((SECONDS < deadline)) || fail "$1"
    if active_window_is "Vesk"; then xdotool key Return; fi
    holds_within '! visible_window "^Vesk$"' 2 || true
  done
}
start() {
  "$@" >>"$home/log" 2>&1 &
  pids+=($!)
}
# Adds a task with the keys and waits until the file holds it.
add_task() {
  local title=$1 file=$2
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "$title"
  xdotool key Return
  wait_for 'grep -qx "$title" "$file"' || fail "\"$title\" did not reach $file: $(cat "$file")"
}
expect_file() {
  [[ "$(cat "$1")" == "$2" ]] || fail "$3"$'\n--- expected:\n'"$2"$'\n--- found:\n'"$(cat "$1")"
}

start_window_manager

step "an editor's save that keeps a backup"
# An editor that keeps a backup saves by moving the file to list.vesk~ and writing a new list.vesk, at once or
# a while later. The list stays on list.vesk, shows the editor's text when its window comes back, and adds to
# that file; the backup is never written.
list=$home/list.vesk
printf 'Call Ana\n---\nBuy milk\n---\n' >"$list"
# The editor's window is up before the list's is made active, so that its showing takes nothing from it.
start xmessage -title "Editor" "Editor"
activate "Editor"
start "$vesk" "$list"
activate "list — 1 next"
first_start=${pids[-1]}
next=1
for gap in 0 0.1 0.5 2; do
  leave_for_editor "list — "
  mv "$list" "$list~"
  sleep "$gap"
  { printf 'Email %s\n' "$gap"; cat "$list~"; } >"$list"
  backup=$(cat "$list~")
  next=$((next + 1))
  activate "list — "
  wait_for 'visible_window "list — $next next"' || fail "the editor's save after $gap s was not shown"
  add_task "Pay rent $gap" "$list"
  [[ "$(cat "$list~")" == "$backup" ]] || fail "the backup changed after a $gap s gap: $(cat "$list~")"
done
expect_file "$list" $'Email 2\nEmail 0.5\nEmail 0.1\nEmail 0\nCall Ana\n---\nPay rent 2\nPay rent 0.5\nPay rent 0.1\nPay rent 0\nBuy milk\n---' \
  "the new tasks and the editor's saves"

step "a same-size write that puts the time back"
# A program that writes the same number of bytes in place and puts the modification time back is still seen:
# the list shows its text when the window comes back and the next task is added to it.
leave_for_editor "list — "
python3 - "$list" <<'EOF2'
import os, sys
path = sys.argv[1]
status = os.stat(path)
descriptor = os.open(path, os.O_RDWR)
text = os.pread(descriptor, status.st_size, 0)
os.pwrite(descriptor, text.replace(b"Call Ana", b"Call Bob"), 0)
os.utime(descriptor, ns=(status.st_atime_ns, status.st_mtime_ns))
os.close(descriptor)
EOF2
activate "list — "
add_task "Water plants" "$list"
grep -qx "Call Bob" "$list" || fail "the same-size write with its time put back was overwritten: $(cat "$list")"

step "a plain start reopens the list"
# After quitting, a plain start reopens list.vesk, not the backup.
activate "list — "
xdotool key ctrl+q
wait_for '! visible_window "list — "' || fail "ctrl+q did not quit"
wait "$first_start" 2>/dev/null || true
start "$vesk"
activate "list — 5 next"
add_task "Book flights" "$list"
[[ "$(cat "$list~")" == "$backup" ]] || fail "the backup changed after the restart"

step "a rename in a file manager"
# A rename in a file manager that no new file follows: the window takes the new name when it comes back, the
# next task goes to the renamed file, and the next start reopens it there.
window=$(xdotool search --onlyvisible --name "list — " | head -1)
leave_for_editor "list — "
mv "$list" "$home/renamed.vesk"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
wait_for 'visible_window "renamed — 5 next"' || fail "the window did not follow the rename"
activate "renamed — "
add_task "Call the bank" "$home/renamed.vesk"
[[ ! -e "$list" ]] || fail "a file was made at the old name"
xdotool key ctrl+q
wait_for '! visible_window "renamed — "' || fail "ctrl+q did not quit"
wait "${pids[-1]}" 2>/dev/null || true
start "$vesk"
activate "renamed — 5 next"

step "opening a pipe or a huge file"
# Opening a pipe or a huge file beside what an interrupted save left neither hangs the program nor reads
# the file: the problem is shown at once, and the open list goes on taking tasks.
odd=$home/odd
mkdir "$odd"
printf 'Left\n---\n---\n' >"$odd/.$(python3 -c 'import uuid; print(str(uuid.uuid4()).upper())').tmp"
mkfifo "$odd/pipe.vesk"
truncate -s 1G "$odd/huge.vesk"
for file in "$odd/pipe.vesk" "$odd/huge.vesk"; do
  start "$vesk" "$file"
  wait_for 'visible_window "^Vesk$"' || fail "no alert for $file"
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Vesk$" | head -1)" >/dev/null 2>&1 || true
  close_alert "the alert for $file did not close"
  activate "renamed — "
  add_task "Opened $(basename "$file")" "$home/renamed.vesk"
done

step "a list near the largest size"
# A list 100 bytes under the largest a task list may be (16 MB, most of it one task's note) takes no task
# of 100 characters: the file stays as it was, the refusal is shown, and the next start opens the list.
activate "renamed — "
xdotool key ctrl+q
wait_for '! visible_window "renamed — "' || fail "ctrl+q did not quit"
big=$home/big.vesk
awk 'BEGIN { printf "Plan\n---\n---\nOld"; line = sprintf("\n> %97s", ""); gsub(/ /, "x", line)
             for (i = 0; i < 167771; i++) printf "%s", line }' >"$big"
[[ $(stat -c %s "$big") == $((16 * 1024 * 1024 - 100)) ]] || fail "the big list is not 100 bytes under 16 MB"
cp "$big" "$big.before"
start "$vesk" "$big"
activate "big — 1 next"
xdotool key n
sleep 0.3
xdotool type --delay 10 "$(printf 'T%.0s' {1..100})"
xdotool key Return
wait_for 'visible_window "^Vesk$"' || fail "a save past 16 MB was not refused"
cmp -s "$big" "$big.before" || fail "the refused save changed the file: $(stat -c %s "$big") bytes"
xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Vesk$" | head -1)" >/dev/null 2>&1 || true
wait_for '[[ "$(xdotool getactivewindow getwindowname)" == Vesk ]]' || fail "the refusal did not become active"
close_alert "the refusal did not close"
activate "big — 1 next"
xdotool key ctrl+q
wait_for '! visible_window "big — "' || fail "ctrl+q did not quit"
start "$vesk" "$big"
activate "big — 1 next"

echo "1 passed, 0 failed"
