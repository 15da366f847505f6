#!/usr/bin/env bash
# Drives the real program on the X server it is given (DISPLAY, 1920 x 1080), under a window manager, with a
# private home folder, through one of these parts, each a test of its own:
#   command-line         the command line's own options
#   minimised-windows    windows brought back from minimised by every way of showing them
#   small-windows        the small windows refusing to be minimised or maximised, the keyboard controls at their
#                        own size
#   capture-while-modal  a capture while a modal window of the program is open taking it off the screen and
#                        the mouse
#   keys-after-capture   the window with the keys before a capture having them after, or the list that took
#                        the task
#   larger-scale         a window at a larger scale kept inside the screen without losing the size stored at
#                        the normal one
#   taller-than-screen   the keyboard controls, taller than the screen at a larger scale, shrunk to fit it
#   wider-stored-frame   a frame stored on a much wider screen shrunk into this one and kept for the wider one
#
#   windows-e2e.sh PART VESK TEXT-LINE-WINDOW
set -euo pipefail
part=$1
vesk=$2
# A window of one line of large text, for a capture that must find its text on a loaded machine.
text_line_window=$3
source "$(dirname "$0")/e2e-common.sh"
export OMP_THREAD_LIMIT=1

visible_names() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sort; }
is_minimised() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
is_shown() { ! is_minimised "$1" && xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }
allowed_actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
window_size() {
  xdotool getwindowgeometry "$(xdotool search --onlyvisible --name "$1" | awk 'NR == 1')" |
    awk '/Geometry/ {print $2}'
}
# Like wait_for, for 15 seconds, but false instead of failing when the condition never held.
holds_soon() { holds_within "$1" 15; }
# Makes the window with this title the active one; a search may meet a window going away, and is tried again.
focus() {
  local title=$1
  wait_for 'visible_window "$title"'
  holds_within 'focus_window "$title" 2>/dev/null' 5 || fail "could not activate \"$title\""
}
# Starts the program and remembers it, to wait for it when it quits from its window with a title.
start_program() {
  start_vesk "$@"
  program=${pids[-1]}
}
quit_from() {
  focus "$1"
  xdotool key ctrl+q
  timeout 10 tail --pid="$program" -f /dev/null || fail "the program did not quit"
}

command_line() {
  step "--help and --version leave at once"
  for option in --help -h; do
    out=$(timeout 10 "$vesk" "$option") || fail "$option did not leave at once with success"
    [[ $out == Usage:* ]] || fail "$option printed: $out"
  done
  for option in --version -v; do
    out=$(timeout 10 "$vesk" "$option") || fail "$option did not leave at once with success"
    [[ $out == "Vesk "* ]] || fail "$option printed: $out"
  done
  step "an unknown option gives the usage"
  status=0
  timeout 10 "$vesk" --frobnicate >"$home/out" 2>"$home/err" || status=$?
  [[ $status -eq 2 && ! -s $home/out ]] || fail "an unknown option left with $status and printed: $(cat "$home/out")"
  grep -q "Usage:" "$home/err" || fail "an unknown option gave no usage: $(cat "$home/err")"
  visible_window "Vesk" && fail "an option started the program"

  step "--help beside a running program"
  printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
  printf 'Water plants\n---\n---\n' >"$home/-dash.vesk"
  start_program "$home/Work.vesk"
  wait_for 'visible_window "Work — 1 next"'
  before=$(visible_names)
  timeout 10 "$vesk" --help >/dev/null || fail "--help did not leave while the program runs"
  sleep 1
  [[ $(visible_names) == "$before" ]] || fail "--help reached the running program: $(visible_names)"
  step "a file named with a dash after --"
  (cd "$home" && timeout 10 "$vesk" -- -dash.vesk) || fail "the start with -- did not leave"
  wait_for 'visible_window "dash — 1 next"'
}

minimised_windows() {
  printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
  printf 'Later\n---\n---\n' >"$home/Other.vesk"
  start_program "$home/Work.vesk"
  wait_for 'visible_window "Work — 1 next"'
  step "the tray icon docks"
  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  pids+=($!)
  # The tray icon docks once the program sees the tray appear, which a loaded machine can take a while to tell it.
  wait_for 'xwininfo -root -tree | grep -q "\"Vesk\": (\"vesk\" \"Vesk\")"' 30
  tray_icon_center() {
    xwininfo -root -tree | awk '/"Vesk": \("vesk" "Vesk"\)/ {
      split($(NF-1), size, "[x+]"); split($NF, at, "+"); print at[2] + int(size[1] / 2), at[3] + int(size[2] / 2); exit }'
  }
  window=$(xdotool search --onlyvisible --name "1 next" | awk 'NR == 1')
  roads=("the show-or-hide shortcut" "a click on the tray icon" "a second start" "a second start with its file"
    "a second start with another file")
  for road in "${roads[@]}"; do
    step "the minimised window comes back after $road"
    xdotool windowminimize "$window"
    wait_for 'is_minimised "$window"'
    case $road in
      "the show-or-hide shortcut") xdotool key ctrl+alt+space ;;
      "a click on the tray icon") read -r x y < <(tray_icon_center) && xdotool mousemove "$x" "$y" click 1 ;;
      "a second start") timeout 10 "$vesk" ;;
      "a second start with its file") timeout 10 "$vesk" "$home/Work.vesk" ;;
      "a second start with another file") timeout 10 "$vesk" "$home/Other.vesk" ;;
    esac
    holds_soon 'is_shown "$window"' ||
      fail "the minimised window stayed minimised after $road: $(xprop -id "$window" _NET_WM_STATE WM_STATE)"
  done
  wait_for 'visible_window "Other — 1 next"'
  quit_from "Other — 1 next"
}

# The window manager offers no maximising, and a minimised one comes straight back.
stays_as_it_is() {
  local title=$1 window
  wait_for 'visible_window "$title"'
  window=$(xdotool search --onlyvisible --name "$title" | awk 'NR == 1')
  allowed_actions "$window" | grep -q MAXIMIZE && fail "\"$title\" can be maximised: $(allowed_actions "$window")"
  xdotool windowminimize "$window"
  sleep 1
  holds_soon 'is_shown "$window"' || fail "\"$title\" stayed minimised"
}
small_windows() {
  printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
  step "the welcome window"
  start_program
  stays_as_it_is "Welcome to Vesk"
  step "the keyboard controls"
  timeout 10 "$vesk" "$home/Work.vesk"
  wait_for 'visible_window "Work — 1 next"'
  focus "Work — 1 next"
  xdotool key question
  stays_as_it_is "Keyboard Controls"
  # Every key listed, they keep their size, which fits a screen of 800 px with its title bar; the list scrolls.
  [[ $(window_size "Keyboard Controls") == 420x550 ]] ||
    fail "the keyboard controls are $(window_size "Keyboard Controls"), not 420x550"
  quit_from "Work — 1 next"
}

# grep reads the whole list: one that stops at the first match would cut xwininfo off, failing the pipe.
tray_icon_shown() { xwininfo -root -tree | grep '"Vesk": ("vesk" "Vesk")' >/dev/null; }

capture_while_modal() {
  printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  pids+=($!)
  step "the Open dialog is shown"
  start_program "$home/Work.vesk"
  wait_for tray_icon_shown
  focus "Work — 1 next"
  xdotool key ctrl+o
  wait_for 'visible_window "^Open"'
  step "a capture over another program's window"
  xmessage -geometry +700+300 -title "Another program" "Bake a cake" &
  pids+=($!)
  focus "Another program"
  xdotool key ctrl+alt+s
  wait_for 'visible_window "Vesk Screen Selection"'
  step "the program's windows leave the screen, the tray icon stays"
  # The text under the program's dialog is there to be captured.
  visible_window "^Open" && fail "the Open dialog stayed on the screen under the capture overlay"
  tray_icon_shown || fail "the tray icon left the tray for the capture"
  step "the overlay takes the mouse"
  xdotool mousemove 690 290 mousedown 1 mousemove 800 320 mousemove 1000 360 mouseup 1
  holds_soon '! visible_window "Vesk Screen Selection"' ||
    fail "the capture overlay took no mouse while the Open dialog was open"
  # What the capture found (a task, or an alert on a busy machine) is not this part's concern. The dialog
  # comes back: a dialog that stopped waiting for its answer would have been closed for good.
  step "the Open dialog comes back"
  wait_for 'visible_window "^Open"'
}

active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
# True when the window with the first title is stacked above the one with the second.
stacked_above() {
  local upper lower stacking
  upper=$(printf '0x%x' "$(xdotool search --onlyvisible --name "$1" | awk 'NR == 1')")
  lower=$(printf '0x%x' "$(xdotool search --onlyvisible --name "$2" | awk 'NR == 1')")
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  awk -v upper="$upper" -v lower="$lower" '{
    for (i = 1; i <= NF; i++) { if ($i == upper) u = i; if ($i == lower) l = i }
    exit !(u && l && u > l) }' <<<"$stacking"
}
# The window with the first title is active and above the one with the second, and stays so for a second.
expect_in_front() {
  local settled
  wait_for "[[ \$(active_name) == \"$1 — Vesk\" ]] && stacked_above \"$1\" \"$2\""
  settled=$(($(date +%s%N) + 1000000000))
  while (($(date +%s%N) < settled)); do
    [[ $(active_name) == "$1 — Vesk" ]] && stacked_above "$1" "$2" ||
      fail "\"$(active_name)\" is active; stacking $(xprop -root _NET_CLIENT_LIST_STACKING)"
  done
}

keys_after_capture() {
  printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
  "$text_line_window" "Bake a cake" &
  pids+=($!)
  wait_for 'visible_window "^Text line$"'
  step "Settings has the keys"
  start_program "$home/Work.vesk"
  focus "Work — 1 next"
  xdotool key ctrl+comma
  wait_for 'visible_window "^Settings$"'
  focus "^Settings$"
  step "a cancelled capture gives Settings the keys again"
  xdotool key ctrl+alt+s
  wait_for 'visible_window "Vesk Screen Selection"'
  xdotool key Escape
  wait_for '! visible_window "Vesk Screen Selection"'
  expect_in_front "Settings" "Work — 1 next"

  step "a capture gives the keys to the list that took the task"
  xdotool key ctrl+alt+s
  wait_for 'visible_window "Vesk Screen Selection"'
  read -r x y w h < <(xwininfo -id "$(xdotool search --onlyvisible --name "^Text line$" | awk 'NR == 1')" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
      END {print x, y, w, h}')
  xdotool mousemove $((x + 4)) $((y + 4)) mousedown 1 mousemove $((x + w / 2)) $((y + h / 2)) \
    mousemove $((x + w - 4)) $((y + h - 4)) mouseup 1
  wait_for 'grep -q "cake" "$home/Work.vesk"' 60
  expect_in_front "Work — 1 next" "Settings"
}

stored_frame() { grep '^VeskPanel=' "$home/.config/Vesk/Vesk.conf"; }
# The frame, title bar included, as left, top, right and bottom on the screen.
frame_of() {
  local id geometry extents
  id=$(xdotool search --onlyvisible --name "$1" | awk 'NR == 1')
  geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r x y w h <<<"$geometry"
  read -r left right top bottom <<<"$extents"
  echo $((x - left)) $((y - top)) $((x + w + right)) $((y + h + bottom))
}
# Fails unless the whole frame of the window with this title lies on the 1920 x 1080 screen.
expect_on_screen() {
  local left top right bottom
  read -r left top right bottom < <(frame_of "$1")
  ((left >= 0 && top >= 0 && right <= 1920 && bottom <= 1080)) ||
    fail "$2 at $left,$top to $right,$bottom, outside the 1920 x 1080 screen"
}

larger_scale() {
  printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
  step "the frame stored at the normal scale"
  start_program "$home/Work.vesk"
  wait_for 'visible_window "Work — 1 next"'
  sleep 1
  quit_from "Work — 1 next"
  frame=$(stored_frame)
  step "at twice the scale"
  QT_SCALE_FACTOR=2 start_program "$home/Work.vesk"
  wait_for 'visible_window "Work — 1 next"'
  sleep 1
  expect_on_screen "Work — 1 next" "at twice the scale the window is"
  quit_from "Work — 1 next"
  [[ $(stored_frame) == "$frame" ]] || fail "the stored frame changed at twice the scale"
  step "back at the normal scale"
  start_program "$home/Work.vesk"
  wait_for 'visible_window "Work — 1 next"'
  size=$(window_size "Work — 1 next")
  [[ $size == 490x610 ]] || fail "back at the normal scale the window is $size, not the stored 490x610"
  quit_from "Work — 1 next"
}

# The keyboard controls, taller than the screen at twice the scale, are shrunk to fit it, title bar included,
# however late the window manager tells the size of its frame: at their first showing in a new program.
taller_than_screen() {
  printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
  for round in 1 2 3 4 5 6; do
    step "round $round"
    rm -f "$home/.config/Vesk/Vesk.conf"
    QT_SCALE_FACTOR=2 start_program "$home/Work.vesk"
    focus "Work — 1 next"
    xdotool key question
    wait_for 'visible_window "Keyboard Controls"'
    sleep 1
    expect_on_screen "Keyboard Controls" "in round $round the keyboard controls are"
    quit_from "Work — 1 next"
  done
}

# A frame stored on a screen much wider than the next one (here the same screen at twice the scale, 960 x 540
# to Qt) is shrunk into it for that start, and stays stored for the wider screen until the person resizes the
# window.
wider_stored_frame() {
  printf 'Call Ana\n---\nBuy milk\n---\n' >"$home/Work.vesk"
  step "a large frame stored at the normal scale"
  start_program "$home/Work.vesk"
  wait_for 'visible_window "Work — 1 next"'
  xdotool windowsize "$(xdotool search --onlyvisible --name "Work — 1 next" | awk 'NR == 1')" 1500 1000
  wait_for '[[ $(window_size "Work — 1 next") == 1500x1000 ]]'
  wait_for '[[ $(stored_frame) == *VeskPanel=* ]]'
  quit_from "Work — 1 next"
  frame=$(stored_frame)
  step "at twice the scale"
  QT_SCALE_FACTOR=2 start_program "$home/Work.vesk"
  wait_for 'visible_window "Work — 1 next"'
  # Shrunk into the screen, not left at the size of a window without a stored frame (980 x 1220 here).
  shrunk_into_screen() {
    local width height
    read -r width height < <(window_size "Work — 1 next" | tr x ' ')
    ((width > 1500 * 3 / 4 && height > 1080 * 3 / 4 && height < 1080))
  }
  wait_for shrunk_into_screen
  expect_on_screen "Work — 1 next" "at twice the scale the large window is"
  quit_from "Work — 1 next"
  [[ $(stored_frame) == "$frame" ]] || fail "the stored frame changed on the smaller screen"
  step "back at the normal scale"
  start_program "$home/Work.vesk"
  wait_for '[[ $(window_size "Work — 1 next") == 1500x1000 ]]'
  quit_from "Work — 1 next"
}

case $part in
  command-line | minimised-windows | small-windows | capture-while-modal | keys-after-capture | larger-scale | \
    taller-than-screen | wider-stored-frame) ;;
  *) echo "unknown part: $part" >&2; exit 2 ;;
esac
start_window_manager
"${part//-/_}"
echo "1 passed, 0 failed"
