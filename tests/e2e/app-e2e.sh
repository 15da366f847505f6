#!/usr/bin/env bash
# Drives the real program on the X server it is given (DISPLAY), under a window manager, with a private
# home folder: opening files, adding a task with keys, the open files coming back after a restart, a
# second start handing its file to the running one, and the show-or-hide shortcut.
set -euo pipefail
vesk=$1
source "$(dirname "$0")/e2e-common.sh"

start_window_manager

printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
printf 'Water plants\n---\n---\n' >"$home/Home.vesk"

step "two files open as tabs"
# Two files open as tabs of one window; the last one is in front.
start_vesk "$home/Work.vesk" "$home/Home.vesk"
wait_for 'visible_window "Home — 1 next"'

step "a typed task reaches its file"
# A task typed in the front document reaches its file at once.
focus_window "Home — 1 next"
xdotool key n
sleep 0.3
xdotool type --delay 20 "Pay rent"
xdotool key Return
wait_for 'grep -q "Pay rent" "$home/Home.vesk"'
cmp -s "$home/Home.vesk" <(printf 'Water plants\n---\nPay rent\n---\n') || fail "unexpected file: $(cat "$home/Home.vesk")"

step "the show-or-hide shortcut"
# The show-or-hide shortcut hides the windows and brings them back.
focus_window "Home — 1 next"
xdotool key ctrl+alt+space
wait_for '! visible_window "Home — 1 next"'
xdotool key ctrl+alt+space
wait_for 'visible_window "Home — 1 next"'

step "a second start hands its file over"
# A second start hands its file to the running program and leaves.
printf 'Later\n---\n---\n' >"$home/Other.vesk"
timeout 10 "$vesk" "$home/Other.vesk" || fail "the second start did not leave"
wait_for 'visible_window "Other — 1 next"'

step "a restart reopens the files"
# After quitting, a plain start reopens the files in their tab order, the last one in front.
focus_window "Other — 1 next"
xdotool key ctrl+q
wait_for '! visible_window "Other — 1 next"'
wait "${pids[-1]}" 2>/dev/null || true
start_vesk
wait_for 'visible_window "Other — 1 next"'
grep -q "openDocumentBookmarks" "$home/.config/Vesk/Vesk.conf" || fail "the open files were not stored"
focus_window "Other — 1 next"
xdotool key h
wait_for 'visible_window "Home — 1 next"'
xdotool key h
wait_for 'visible_window "Work — 1 next"'

step "a start with a short list under a tight address space limit"
# A start with short lists asks for no more memory than it uses, so it runs where the address space is
# tight, as in a small container; a task typed there still reaches its file.
xdotool key ctrl+q
wait_for '! visible_window "Work — 1 next"'
wait "${pids[-1]}" 2>/dev/null || true
printf 'Tight\n---\nSecond\nThird\n---\n' >"$home/Tight.vesk"
(ulimit -v 250000 && exec "$vesk" "$home/Tight.vesk" >>"$home/vesk.log" 2>&1) &
pids+=($!)
wait_for 'visible_window "Tight — 1 next"' 30
focus_window "Tight — 1 next"
xdotool key n
xdotool type --delay 20 "Fits"
xdotool key Return
wait_for 'grep -q "Fits" "$home/Tight.vesk"'

echo "1 passed, 0 failed"
