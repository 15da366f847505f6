#!/usr/bin/env bash
# Drives Settings and the keyboard controls on the X server it is given (DISPLAY), under openbox, which holds
# Super+D for itself: a combination another program holds is recorded, said whole under its field, and marked
# as not active in the keyboard controls after a restart. What the windows say is read off the screen.
#
#   shortcuts-e2e.sh VESK
#
# With VESK_E2E_SHOTS set to a folder, the screenshots read are left there.
set -euo pipefail
vesk=$1
source "$(dirname "$0")/e2e-common.sh"

start_window_manager

# The text the top of a window shows, as text recognition reads it off the screen, on one line with single
# spaces. What is checked stands there, and the recognition takes long on a large picture.
screen_text() {
  local shot=$home/$2.png
  import -window "$(xdotool search --onlyvisible --name "$1" | head -1)" -crop 600x300+0+0 +repage "$shot"
  if [[ -n "${VESK_E2E_SHOTS:-}" ]]; then
    mkdir -p "$VESK_E2E_SHOTS"
    cp "$shot" "$VESK_E2E_SHOTS/"
  fi
  convert "$shot" -resize 300% -colorspace gray png:- | OMP_THREAD_LIMIT=1 tesseract stdin stdout 2>/dev/null |
    tr '\n' ' ' | tr -s ' '
}
# Fails unless the window shows each of the texts, whole.
expect_shown() {
  local window=$1 shot=$2 text
  shift 2
  text=$(screen_text "$window" "$shot")
  for wanted in "$@"; do
    [[ $text == *"$wanted"* ]] || fail "\"$window\" does not show \"$wanted\" whole; read: $text"
  done
}

printf 'Call Ana\n---\n---\n' >"$home/Work.vesk"
start_vesk "$home/Work.vesk"
wait_for 'visible_window "Work — 1 next"'

step "recording a combination openbox holds"
# Recording Super+D, which openbox holds: the sentence under the field is shown whole, and so is the refusal
# of a combination the other shortcut uses.
focus_window "Work — 1 next"
xdotool key ctrl+comma
wait_for 'visible_window "Settings"'
focus_window "Settings"
xdotool key Tab
sleep 0.3
xdotool key ctrl+alt+s
sleep 0.5
expect_shown Settings in-use "is in use in Vesk"
xdotool key super+d
wait_for 'grep -q "togglePanel: .*+D is already used" "$home/vesk.log"'
sleep 0.5
expect_shown Settings held-by-another "Super+D is already used by another program." "Choose another shortcut."

step "started again while openbox holds it"
# Started again while openbox holds it, the keyboard controls say the shortcut is not active, and why.
xdotool key Escape
focus_window "Work — 1 next"
xdotool key ctrl+q
wait_for '! visible_window "Work — 1 next"'
wait "${pids[-1]}" 2>/dev/null || true
start_vesk "$home/Work.vesk"
wait_for 'visible_window "Work — 1 next"'
focus_window "Work — 1 next"
xdotool key question
wait_for 'visible_window "Keyboard Controls"'
sleep 0.5
expect_shown "Keyboard Controls" keyboard-controls "Super+D" "Not active" "Super+D is already used by another program"

echo "1 passed, 0 failed"
