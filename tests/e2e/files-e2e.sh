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

# An editor that keeps a backup saves by moving the file to list.vesk~ and writing a new list.vesk. The
# list stays on list.vesk, shows the editor's text when its window comes back, and adds to that file.
list=$home/list.vesk
printf 'Call Ana\n---\nBuy milk\n---\n' >"$list"
start "$vesk" "$list"
activate "list — 1 next"
start xmessage -title "Editor" "Editor"
activate "Editor"
mv "$list" "$list~"
printf 'Call Ana\nEmail Bo\n---\nBuy milk\n---\n' >"$list"
activate "list — "
wait_for 'visible_window "list — 2 next"' || fail "the editor's save was not shown"
add_task "Pay rent" "$list"
expect_file "$list" $'Call Ana\nEmail Bo\n---\nPay rent\nBuy milk\n---' "the new task and the editor's save"
expect_file "$list~" $'Call Ana\n---\nBuy milk\n---' "the backup changed"

# After quitting, a plain start reopens list.vesk, not the backup.
activate "list — 2 next"
xdotool key ctrl+q
wait_for '! visible_window "list — "' || fail "ctrl+q did not quit"
wait "${pids[1]}" 2>/dev/null || true
start "$vesk"
activate "list — 2 next"
add_task "Book flights" "$list"
expect_file "$list~" $'Call Ana\n---\nBuy milk\n---' "the backup changed after the restart"

echo "1 passed, 0 failed"
