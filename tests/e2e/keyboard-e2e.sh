#!/usr/bin/env bash
# Drives the real program the way a person does, on the X server it is given (DISPLAY), under a window
# manager: keys go to whatever has the focus in the active window, the mouse to points on the screen, and
# every step is checked on the file on disk. Each step runs against a program of its own with its own
# settings, and all steps run even when one fails; the summary names the failed ones.
#
#   keyboard-e2e.sh VESK
#
# With VESK_E2E_SHOTS set to a folder, a failed step leaves a screenshot there, named after the step.
set -uo pipefail
vesk=$1
source "$(dirname "$0")/progress.sh"
home=$(mktemp -d)
chmod 700 "$home"
export HOME=$home QT_QPA_PLATFORM=xcb
# Links are opened through xdg-open; this one records what it was asked to open.
mkdir "$home/bin"
cat >"$home/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$home/opened"
EOF
chmod +x "$home/bin/xdg-open"
export PATH=$home/bin:$PATH

openbox >/dev/null 2>&1 &
window_manager=$!
cleanup() {
  kill "$window_manager" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# MARK: - Helpers, used inside a step

step=
fail() {
  echo "FAIL [$step]: $*" >&2
  if [[ -n "${VESK_E2E_SHOTS:-}" ]]; then
    mkdir -p "$VESK_E2E_SHOTS"
    import -window root "$VESK_E2E_SHOTS/$step.png" 2>/dev/null || true
  fi
  exit 1
}
# Polls a condition for up to $2 seconds (15 unless given: room for a loaded machine, which only a failure
# waits out); false when it never held.
wait_for() { holds_within "$1" "${2:-15}"; }
# The file holds these lines, blank lines aside: an empty section may leave one.
holds() { [[ "$(grep -v '^$' "$1")" == "$2" ]]; }
# Waits until the file holds the text; fails with both texts when it does not.
expect_file() {
  local file=$1 text=$2 why=$3
  wait_for 'holds "$file" "$text"' "${4:-15}" ||
    fail "$why"$'\n--- expected:\n'"$text"$'\n--- found:\n'"$(cat "$file")"
}
visible_window() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
active_window_is() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == "$1"* ]]; }
window_id() { xdotool search --onlyvisible --name "$1" | head -1; }
# Waits for the window with this title and makes it the active one, as a click on it would. A window waits
# longer than other things: a program started while the machine is busiest, as the whole test run begins,
# took more than 15 s to show its first one.
activate() {
  local title=$1
  wait_for 'visible_window "$title"' 30 || fail "no window \"$title\""
  xdotool windowactivate --sync "$(window_id "$title")" >/dev/null 2>&1 || true
  wait_for 'active_window_is "$title"' || fail "the window \"$title\" did not become active"
}
started=()
start() {
  "$@" >>"$profile/log" 2>&1 &
  started+=($!)
}
stop_started() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
# Runs one step in a subshell with its own settings and its own single-instance socket, so that no step
# sees another's program or open files.
passed=()
failed=()
run_step() {
  step=$1
  announce "$step"
  profile=$home/$step
  mkdir -m 700 "$profile"
  (
    set -eE
    export XDG_RUNTIME_DIR=$profile XDG_CONFIG_HOME=$profile/config
    trap 'echo "FAIL [$step]: \"$BASH_COMMAND\" failed" >&2' ERR
    trap stop_started EXIT
    "$step"
  )
  # Tested afterwards: a subshell run as an if's condition would ignore set -e.
  if [[ $? -eq 0 ]]; then passed+=("$step"); else failed+=("$step"); fi
}

# MARK: - Steps

# The list sits in the window below the menu bar and the search field; with a single tab the first row
# of Next is centred 105 px below the top of the window, the first row of Pending 185 px, and rows follow
# each other every 40 px. Text starts 40 px from the left.
first_next_row_y=105
first_pending_row_y=185
row_pitch=40
# The Save to New File… button of the line shown under the search field of a list changed outside, under the
# three lines that say so.
save_to_new_file_button_y=117
pending_row_y() { echo $((first_pending_row_y + row_pitch * $1)); }

# Adding a task, moving the selection, opening and closing the editor, deleting and switching tabs, one
# after the other: the keys keep acting after an editor closes.
keys_after_editor() {
  printf 'Water plants\n---\n---' >"$profile/Home.vesk"
  printf 'Call Ana\n---\nBuy milk\nPay bills\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Home.vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  xdotool key n
  sleep 0.3 # a person looks up before typing; typing ahead has a step of its own
  xdotool type --delay 30 "Pay rent"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nPay rent\nBuy milk\nPay bills\n---' \
    "n, a title and Return did not add the task at the top of Pending"
  # The new task is selected: down twice and up once land on "Buy milk".
  xdotool key j j k Return
  sleep 0.3
  xdotool key Escape
  sleep 0.3
  xdotool key Delete
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nPay rent\nPay bills\n---' \
    "Delete after j j k, Return and Escape did not delete \"Buy milk\""
  xdotool key l
  wait_for 'visible_window "Home — 1 next"' || fail "l did not show the next tab"
  xdotool key h
  wait_for 'visible_window "Work — 1 next"' || fail "h did not show the previous tab"
}

# Return opens the selected task for editing with the caret after its text, as any text field opens.
edit_goes_on_at_the_end() {
  printf 'Call Ana\n---\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  xdotool key Return
  sleep 0.3
  xdotool type --delay 30 " today"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Call Ana today\n---\n---' "the typed words did not follow the title"
}

# A second start hands its file over; the new tab takes the keys, not its search field.
second_start() {
  printf 'Call Ana\n---\n---' >"$profile/Work.vesk"
  printf 'Water plants\n---\n---' >"$profile/Home.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  timeout 10 "$vesk" "$profile/Home.vesk" || fail "the second start did not leave"
  wait_for 'active_window_is "Home — 1 next"' || fail "the handed-over file is not in front"
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "Bake bread"
  xdotool key Return
  expect_file "$profile/Home.vesk" $'Water plants\n---\nBake bread\n---' \
    "n, a title and Return in the new tab did not add the task to its file"
  holds "$profile/Work.vesk" $'Call Ana\n---\n---' || fail "the other file changed: $(cat "$profile/Work.vesk")"
}

# After another program's window had the keys, activating the window again gives the keys back to the
# list, not to the search field.
reactivation() {
  printf 'Call Ana\n---\nBuy milk\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  start xmessage -title "Another program" "Another program"
  activate "Another program"
  activate "Work — 1 next"
  xdotool key Delete
  expect_file "$profile/Work.vesk" $'---\nBuy milk\n---' "Delete did not delete the selected task"
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "Bake bread"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'---\nBake bread\nBuy milk\n---' \
    "n, a title and Return did not add the task"
}

# On a list of 100,000 tasks, a title typed right after n at 80 ms a key arrives whole.
typed_ahead_on_long_list() {
  awk 'BEGIN {
    split("Call|Email|Review|Buy|Fix|Plan|Book|Write|Clean|Return", verbs, "|")
    split("the dentist|the quarterly report|groceries|the bike tyre|the team offsite|flights to Lisbon|" \
          "the blog post|the garage|chapter 4|the insurance forms|the library books|Grandma", things, "|")
    print "Check the mailbox"
    print "---"
    for (i = 1; i <= 100000; i++) {
      print verbs[i % 10 + 1] " " things[int(i / 10) % 12 + 1] " (" i ")"
      if (i % 97 == 0) print "> before Friday"
    }
    print "---"
    printf "Water the plants"
  }' >"$profile/Big.vesk"
  local before
  before=$(wc -l <"$profile/Big.vesk")
  start "$vesk" "$profile/Big.vesk"
  activate "Big — 1 next"
  xdotool key n
  xdotool type --delay 80 "Renew passport"
  xdotool key Return
  wait_for '[[ $(wc -l <"$profile/Big.vesk") -gt $before ]]' 15 || fail "no task was added"
  local added
  added=$(sed -n 3p "$profile/Big.vesk")
  [[ "$added" == "Renew passport" ]] || fail "the title typed after n arrived as \"$added\""
}

# Two t's sent at once each move a task from Next to Pending.
fast_moves() {
  printf 'Alpha\nBravo\nCharlie\n---\nDelta\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 3 next"
  xdotool key --delay 0 t t
  expect_file "$profile/Work.vesk" $'Charlie\n---\nBravo\nAlpha\nDelta\n---' \
    "t t did not move both Alpha and Bravo to Pending" 3
}

# Three Spaces sent at once each complete a task.
fast_completions() {
  printf -- '---\nAlpha\nBravo\nCharlie\nDelta\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 0 next"
  xdotool key --delay 0 space space space
  expect_file "$profile/Work.vesk" $'---\nDelta\n---\nCharlie\nBravo\nAlpha' \
    "three Spaces did not complete Alpha, Bravo and Charlie" 3
}

# Presses the row at the height $1 of the window `window` and drags it to the height $2 in steps, the button
# still held.
drag_row() {
  local from=$1 to=$2 step y
  step=$((to > from ? 15 : -15))
  xdotool mousemove --window "$window" 200 "$from" mousedown 1
  for y in $(seq "$((from + step / 3))" "$step" "$to") "$to"; do
    xdotool mousemove --window "$window" 200 "$y"
    sleep 0.03
  done
}

# Dragging a row reorders the list and leaves the selection where it was.
drag_keeps_selection() {
  printf 'Read the contract\n---\nAlpha\nBravo\nCharlie\nDelta\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  xdotool key j j # Bravo
  local window
  window=$(window_id "Work — 1 next")
  drag_row "$(pending_row_y 3)" "$(($(pending_row_y 0) - 10))"
  xdotool mouseup 1
  expect_file "$profile/Work.vesk" $'Read the contract\n---\nDelta\nAlpha\nBravo\nCharlie\n---' \
    "dragging Delta onto Alpha did not put it first"
  xdotool key Delete
  expect_file "$profile/Work.vesk" $'Read the contract\n---\nDelta\nAlpha\nCharlie\n---' \
    "Delete after the drag did not delete Bravo, which was selected before it" 3
}

# A click on a web address in a title opens it.
link_click() {
  printf 'Read https://example.com/doc\n---\nCall Ana\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  # The title's text starts 40 px from the left and "Read " takes 45 px: the address spans 85 to 280 px.
  # Links become clickable a moment after their text is shown, as a person's pointer would find them.
  xdotool mousemove --window "$(window_id "Work — 1 next")" 180 "$first_next_row_y"
  sleep 0.5
  xdotool click 1
  if ! wait_for 'grep -qx "https://example.com/doc" "$home/opened" 2>/dev/null' 3; then
    xdotool key shift+l
    wait_for 'grep -qx "https://example.com/doc" "$home/opened" 2>/dev/null' 3 &&
      fail "the click opened nothing (Shift+L did open the address)"
    fail "the click opened nothing (nor did Shift+L)"
  fi
  # A double click on it opens it once more and opens no editor: Delete then deletes the task. It comes once
  # the double-click interval (400 ms) after the click before is over, so that it does not pair with it.
  sleep 0.5
  xdotool click --repeat 2 --delay 80 1
  wait_for '[[ $(grep -cx "https://example.com/doc" "$home/opened") -ge 2 ]]' 3 ||
    fail "the double click did not open the address"
  xdotool key Delete
  expect_file "$profile/Work.vesk" $'---\nCall Ana\n---' \
    "Delete after a double click on the address did not delete the task: an editor took the key"
  [[ $(grep -cx "https://example.com/doc" "$home/opened") -eq 2 ]] ||
    fail "the double click opened the address $(($(grep -cx "https://example.com/doc" "$home/opened") - 1)) times"
}

# With nothing on the clipboard, Ctrl+C on a task and Ctrl+V, twice, paste it twice after itself.
copy_then_paste() {
  printf 'Call Ana\n---\nBuy milk\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  xdotool key ctrl+c
  sleep 0.3
  xdotool key ctrl+v
  expect_file "$profile/Work.vesk" $'Call Ana\nCall Ana\n---\nBuy milk\n---' "Ctrl+C then Ctrl+V pasted nothing"
  xdotool key ctrl+v
  expect_file "$profile/Work.vesk" $'Call Ana\nCall Ana\nCall Ana\n---\nBuy milk\n---' \
    "a second Ctrl+V pasted nothing"
}

# After Cancel in the alert about another program's change, the list is read-only and only in memory:
# Ctrl+W asks before closing it, and the line under the search field saves it, the typed task with it, to a
# new file.
close_after_outside_change() {
  printf 'Call Ana\n---\nBuy milk\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "Buy bread"
  start xmessage -title "Editor" "Editor"
  activate "Editor"
  sed -i 's/Buy milk/Buy oat milk/' "$profile/Work.vesk"
  # The alert takes the keys as soon as the window is back.
  xdotool windowactivate "$(window_id "Work — 1 next")" >/dev/null 2>&1 || true
  wait_for 'visible_window "^Vesk$"' || fail "no alert about the outside change"
  sleep 0.5 # keys in an alert's first moments are taken for typing ahead
  xdotool key Escape
  wait_for '! visible_window "^Vesk$"' || fail "Escape did not cancel the alert"
  activate "Work — 1 next"
  xdotool key ctrl+w
  wait_for 'visible_window "^Vesk$"' ||
    fail "Ctrl+W gave no warning (the window is $(visible_window "Work — " && echo open || echo closed))"
  sleep 0.5
  xdotool key Escape
  wait_for '! visible_window "^Vesk$"' || fail "Escape did not cancel the question"
  visible_window "Work — 1 next" || fail "the window closed after the question was cancelled"
  # The line's buttons sit at its right end, under the search field.
  activate "Work — 1 next"
  local window
  window=$(window_id "Work — 1 next")
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $((WIDTH - 70)) "$save_to_new_file_button_y" click 1
  wait_for 'visible_window "Save"' || fail "the line's Save to New File… button showed no file panel"
  sleep 0.5
  xdotool key Return
  expect_file "$profile/Work copy.vesk" $'Call Ana\n---\nBuy bread\nBuy milk\n---' \
    "Save to New File… did not keep the typed task"
  holds "$profile/Work.vesk" $'Call Ana\n---\nBuy oat milk\n---' || fail "the changed file was written"
  activate "Work copy — 1 next"
  xdotool key ctrl+w
  wait_for '! visible_window "Work copy — 1 next"' || fail "Ctrl+W did not close the saved list"
}

# Two open files of the same name show their folders after the name, in the title and the tabs.
tabs_of_the_same_name() {
  mkdir "$profile/home" "$profile/work"
  printf 'Call Ana\n---\n---' >"$profile/work/Tasks.vesk"
  printf 'Water plants\n---\n---' >"$profile/home/Tasks.vesk"
  start "$vesk" "$profile/work/Tasks.vesk" "$profile/home/Tasks.vesk"
  wait_for 'visible_window "Tasks — "' 30 || fail "no window"
  local home_tab="Tasks — ~/$step/home — 1 next" work_tab="Tasks — ~/$step/work — 1 next"
  visible_window "$home_tab" || fail "the tab in front is not told apart: $(xdotool getactivewindow getwindowname)"
  activate "$home_tab"
  xdotool key h
  wait_for 'active_window_is "$work_tab"' || fail "h did not show the other file's tab, told apart"
}

# Control with Tab or Page Up/Down switches tabs, from the list and from the search field.
tab_keys() {
  printf 'Call Ana\n---\n---' >"$profile/Work.vesk"
  printf 'Water plants\n---\n---' >"$profile/Home.vesk"
  start "$vesk" "$profile/Work.vesk" "$profile/Home.vesk"
  activate "Home — 1 next"
  xdotool key ctrl+Tab
  wait_for 'active_window_is "Work — 1 next"' || fail "Ctrl+Tab did not show the next tab"
  xdotool key ctrl+shift+Tab
  wait_for 'active_window_is "Home — 1 next"' || fail "Ctrl+Shift+Tab did not show the previous tab"
  xdotool key ctrl+Next
  wait_for 'active_window_is "Work — 1 next"' || fail "Ctrl+Page Down did not show the next tab"
  xdotool key ctrl+f
  sleep 0.3
  xdotool type --delay 30 "Call"
  xdotool key ctrl+Prior
  wait_for 'active_window_is "Home — 1 next"' || fail "Ctrl+Page Up in the search field did not show the previous tab"
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "Bake bread"
  xdotool key Return
  expect_file "$profile/Home.vesk" $'Water plants\n---\nBake bread\n---' \
    "n, a title and Return after the switch did not reach the tab in front"
  holds "$profile/Work.vesk" $'Call Ana\n---\n---' || fail "the other file changed"
}

# ? shows the keyboard controls, and Escape closes them.
keyboard_controls_escape() {
  printf 'Call Ana\n---\nBuy milk\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  xdotool key question
  wait_for 'visible_window "Keyboard Controls"' || fail "? showed no keyboard controls"
  activate "Keyboard Controls"
  xdotool key Escape
  wait_for '! visible_window "Keyboard Controls"' || fail "Escape did not close the keyboard controls"
  activate "Work — 1 next"
  xdotool key Delete
  expect_file "$profile/Work.vesk" $'---\nBuy milk\n---' "Delete after the keyboard controls did not delete the task"
}

# Opens the input row of a list, then clicks at the height given with the click's arguments: a row clicked
# there is selected, and the input row stays open. Leaves the window's id in `window`.
open_input_row_and_click() {
  printf 'Call Ana\n---\nBuy milk\nPay bills\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  window=$(window_id "Work — 1 next")
  xdotool key n
  sleep 0.3
  xdotool mousemove --window "$window" 200 "$1" click "${@:2}"
  sleep 0.3
}
click_add_something() {
  xdotool mousemove --window "$window" 100 "$(pending_row_y 0)" click 1
  sleep 0.3
}

# An input row left open while a task was clicked: a click on its "Add something..." selects it, and the
# title typed next goes into it, not to the list (Space completing a task, BackSpace deleting one).
click_on_open_input_row() {
  open_input_row_and_click "$(pending_row_y 1)" 1 # Buy milk, below the input row
  click_add_something
  xdotool type --delay 30 "Buy bread"
  xdotool key BackSpace Return
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nBuy brea\nBuy milk\nPay bills\n---' \
    "the title typed after a click on the open input row did not go into it"
}

# The same with another task's editor open: the typed title is the new task's, and the edited one is left as
# it was.
click_on_open_input_row_while_editing() {
  open_input_row_and_click "$(pending_row_y 2)" --repeat 2 --delay 80 1 # a double click edits Pay bills
  click_add_something
  xdotool type --delay 30 "Bread"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nBread\nBuy milk\nPay bills\n---' \
    "the title typed after a click on the open input row did not become a new task"
}

# Typing into the search field goes on there after another program had the keys and after another tab was
# shown: no BackSpace or Space reaches the list.
search_field_kept_when_shown_again() {
  printf 'Water plants\n---\n---' >"$profile/Home.vesk"
  printf 'Call Ana\n---\nBuy milk\nPay bills\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Home.vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  local window
  window=$(window_id "Work — 1 next")
  xdotool key ctrl+f
  xdotool type --delay 30 "Pay"
  # The tabs share the width of the window, Home's first.
  xdotool mousemove --window "$window" 120 35 click 1
  wait_for 'active_window_is "Home — 1 next"' || fail "a click on the tab did not show Home"
  xdotool mousemove --window "$window" 360 35 click 1
  wait_for 'active_window_is "Work — 1 next"' || fail "a click on the tab did not show Work again"
  start xmessage -title "Another program" "Another program"
  activate "Another program"
  activate "Work — 1 next"
  xdotool type --delay 30 " bi"
  xdotool key BackSpace
  sleep 0.5
  holds "$profile/Work.vesk" $'Call Ana\n---\nBuy milk\nPay bills\n---' ||
    fail "keys typed into the search field changed the list: $(cat "$profile/Work.vesk")"
  # Escape leaves the field with the filter's task selected, which Delete deletes.
  xdotool key Escape
  sleep 0.3
  xdotool key Delete
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nBuy milk\n---' "Delete after the search did not delete Pay bills"
}

# With the search field focused, an open input row never takes the keys back: not when Down selects it, not
# when the filter leaves it the only row, not when Ctrl+F was pressed while typing a task. Escape then gives the
# keys back to the input row.
search_field_keeps_keys_from_input_row() {
  open_input_row_and_click "$first_next_row_y" 1
  xdotool key ctrl+f Down
  xdotool type --delay 30 "Buy"
  xdotool key Escape
  sleep 0.3
  xdotool type --delay 30 "Bread"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nBread\nBuy milk\nPay bills\n---' \
    "Down in the search field onto the input row let the row take the search text"
  xdotool key n
  sleep 0.3
  xdotool mousemove --window "$window" 200 "$first_next_row_y" click 1
  sleep 0.3
  xdotool key ctrl+f
  xdotool type --delay 30 "zzz"
  xdotool key Escape
  sleep 0.3
  xdotool type --delay 30 "Soap"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nSoap\nBread\nBuy milk\nPay bills\n---' \
    "a filter leaving only the input row let the row take the search text"
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "Milk"
  xdotool key ctrl+f
  xdotool type --delay 30 "Pay"
  xdotool key Escape
  sleep 0.3
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nMilk\nSoap\nBread\nBuy milk\nPay bills\n---' \
    "Ctrl+F while typing a task let the search text into the task"
}

# How much a strip of the window varies: 0 for a single colour.
strip_variation() {
  import -window "$(window_id "$1")" -crop "$2" png:- |
    convert - -colorspace gray -format '%[fx:standard_deviation]' info:
}

# An editor that grows past the bottom of the list scrolls the list, so the line typed on stays in view.
caret_stays_in_view() {
  {
    printf 'Call Ana\n---\n'
    for i in $(seq 10); do printf 'Task %s\n' "$i"; done
    printf -- '---'
  } >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  for _ in $(seq 10); do xdotool key j; done
  xdotool key Return
  sleep 0.3
  for _ in $(seq 12); do xdotool key shift+Return; done
  xdotool type --delay 20 "MMMMMMMMMMMMMMMMMMMM"
  sleep 0.5
  # The last line is typed on, 16 px above the bottom of the window; before it, only empty lines.
  local variation
  variation=$(strip_variation "Work — 1 next" 300x30+40+560)
  awk -v v="$variation" 'BEGIN { exit !(v > 0.05) }' ||
    fail "the line typed on is not in view at the bottom of the list (variation $variation)"
  xdotool key Return
  wait_for 'grep -q "MMMMMMMMMMMMMMMMMMMM" "$profile/Work.vesk"' || fail "the typed lines were not saved"
}

# Shift+Tab leaves the keys in the editor, as Tab does: its caret goes on blinking.
shift_tab_stays_in_editor() {
  printf 'Call Ana\n---\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "ab"
  xdotool key shift+Tab
  local shots=() i
  for i in 1 2 3 4 5 6; do
    shots+=("$(import -window "$(window_id "Work — 1 next")" -crop 300x30+30+170 png:- | md5sum)")
    sleep 0.25
  done
  [[ $(printf '%s\n' "${shots[@]}" | sort -u | wc -l) -gt 1 ]] ||
    fail "after Shift+Tab the editor's caret no longer blinks: the editor lost the keys"
  xdotool type --delay 30 "cd"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nabcd\n---' "the text typed around Shift+Tab was not added"
}

# Nothing follows the pointer while a row is dragged, no picture of the row over its neighbours: the list
# itself shows the move, and the drop leaves the row there.
drag_shows_only_the_list() {
  printf 'Read the contract\n---\nAlpha\nBravo\nCharlie\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  local window
  window=$(window_id "Work — 1 next")
  drag_row "$(pending_row_y 0)" "$(($(pending_row_y 2) + 10))"
  # A window of the row's size, wider than the list's half and about a row high, would be its picture.
  local images
  images=$(xwininfo -root -children | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) {
             split($i, size, /[x+]/); if (size[1] >= 200 && size[2] >= 20 && size[2] <= 120) print $i } }')
  xdotool mouseup 1
  [[ -z "$images" ]] || fail "a picture of the dragged row follows the pointer: $images"
  expect_file "$profile/Work.vesk" $'Read the contract\n---\nBravo\nCharlie\nAlpha\n---' \
    "dragging Alpha below Charlie did not put it last"
}

# Holding a dragged row near the bottom of the list scrolls it, so the row can be carried past the rows in view.
drag_scrolls_at_the_edge() {
  {
    printf 'Call Ana\n---\n'
    for i in $(seq -w 30); do printf 'Task %s\n' "$i"; done
    printf -- '---'
  } >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  local window
  window=$(window_id "Work — 1 next")
  # The window is 610 high: the pointer stays 15 px above the bottom of the list.
  drag_row "$(pending_row_y 0)" 595
  sleep 2
  xdotool mousemove --window "$window" 200 590
  sleep 0.2
  xdotool mouseup 1
  wait_for '[[ $(grep -n "^Task 01$" "$profile/Work.vesk" | cut -d: -f1) -gt 20 ]]' 3 ||
    fail "the dragged task did not go past the rows in view: it is on line $(grep -n "^Task 01$" "$profile/Work.vesk" | cut -d: -f1)"
}

# How many pixels tall the stretch of one colour through (x, y) is in a window's column x: a row's highlight,
# taken right of its text.
colour_run_height() {
  import -window "$(window_id "$1")" -crop "1x2000+$2+0" +repage -depth 8 txt:- 2>/dev/null |
    awk -v y="$3" 'NR > 1 { split($1, at, /[,:]/); colour[at[2]] = $3 }
      END { top = y; while ((top - 1) in colour && colour[top - 1] == colour[y]) top--
            bottom = y; while ((bottom + 1) in colour && colour[bottom + 1] == colour[y]) bottom++
            print bottom - top + 1 }'
}
# Waits until the highlight of the first row of Next is taller (or, with "<", shorter) than the height given.
first_row_highlight() {
  local comparison=$1 limit=$2 height
  wait_for 'height=$(colour_run_height "Work — 1 next" 440 "$first_next_row_y"); (( height '"$comparison"' limit ))' ||
    fail "$3 (the selected row's highlight is $height px high)"
}

# The selected row shows its task's whole text after every change of it: a note added in the editor, the
# undo that takes it away, the redo that brings it back.
selected_row_follows_its_edit() {
  printf 'Call Ana\n---\nBuy milk\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  first_row_highlight "<" 45 "the selected one-line task is not one row high"
  xdotool key Return End shift+Return
  xdotool type --delay 30 "bring the keys"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Call Ana\n> bring the keys\n---\nBuy milk\n---' "the note was not saved"
  first_row_highlight ">" 45 "the selected row stayed one line after its note was added"
  # The undo opens the editor again as it was before Return; Escape leaves it.
  xdotool key ctrl+z
  expect_file "$profile/Work.vesk" $'Call Ana\n---\nBuy milk\n---' "Ctrl+Z did not take the note away"
  xdotool key Escape
  first_row_highlight "<" 45 "the selected row kept the note's height after Ctrl+Z and Escape"
  xdotool key ctrl+shift+z
  expect_file "$profile/Work.vesk" $'Call Ana\n> bring the keys\n---\nBuy milk\n---' "Ctrl+Shift+Z did not redo"
  first_row_highlight ">" 45 "the selected row stayed one line after Ctrl+Shift+Z"
}

# A search that hides the task being edited hides its editor too: a click where the editor stood and the keys
# typed next reach no task. Ending the search brings the editor back with its draft.
editor_hidden_by_search() {
  printf 'Alpha\n---\nBravo\nCharlie\nDelta\nEcho\nFoxtrot\n---' >"$profile/Work.vesk"
  start "$vesk" "$profile/Work.vesk"
  activate "Work — 1 next"
  local window
  window=$(window_id "Work — 1 next")
  xdotool key j j j j j Return
  xdotool type --delay 30 " now"
  xdotool key ctrl+f
  xdotool type --delay 30 "v"
  # Only Bravo is left; where Foxtrot's editor stood the list is empty.
  local variation
  wait_for 'variation=$(strip_variation "Work — 1 next" 300x30+40+$(($(pending_row_y 4) - 15))); awk -v v="$variation" "BEGIN { exit !(v < 0.01) }"' ||
    fail "the editor of the task the search hides is still drawn (variation $variation)"
  xdotool mousemove --window "$window" 200 "$(pending_row_y 4)" click 1
  xdotool type --delay 30 "zz"
  xdotool key Return
  xdotool key ctrl+f Escape
  xdotool type --delay 30 " then"
  xdotool key Return
  expect_file "$profile/Work.vesk" $'Alpha\n---\nBravo\nCharlie\nDelta\nEcho\nFoxtrot now then\n---' \
    "the click and keys where the hidden editor stood reached its task, or the editor did not come back with its draft"
}

for name in copy_then_paste close_after_outside_change tabs_of_the_same_name tab_keys keyboard_controls_escape keys_after_editor edit_goes_on_at_the_end second_start reactivation typed_ahead_on_long_list fast_moves \
  fast_completions drag_keeps_selection link_click click_on_open_input_row click_on_open_input_row_while_editing \
  search_field_kept_when_shown_again search_field_keeps_keys_from_input_row caret_stays_in_view \
  shift_tab_stays_in_editor drag_shows_only_the_list drag_scrolls_at_the_edge \
  selected_row_follows_its_edit editor_hidden_by_search; do
  run_step "$name"
done

echo "${#passed[@]} passed, ${#failed[@]} failed${failed[*]:+: ${failed[*]}}"
[[ ${#failed[@]} -eq 0 ]]
