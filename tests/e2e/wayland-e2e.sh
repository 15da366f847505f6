#!/usr/bin/env bash
# Drives the real program as a native Wayland client on a real compositor and desktop portal: sway headless,
# a private session bus on which xdg-desktop-portal starts with its wlr and gtk backends (those alone, from a
# portals folder of the test's own, whatever other backends are installed), and grim. The program starts
# while the portal is stopped, as on a busy login: the settings must say that the desktop did not answer,
# then, once the portal runs again, that this portal mix has no global-shortcut portal; both are read back
# from the screen. Then a window shows a line of text under the program's own window; the capture is started
# from the File menu, the region is dragged on the overlay with a virtual pointer, and the task is read back
# from the file.
#
#   wayland-e2e.sh VESK TEXT_LINE_WINDOW VIRTUAL_POINTER
#
# sway refuses to run as root, so as root everything runs as a throwaway user. Where the machine cannot run
# the test, it is skipped (exit status 77) with the reason.
set -euo pipefail

skip() {
  echo "SKIPPED: $*"
  exit 77
}

if [[ "${1:-}" != --inside ]]; then
  for program in sway grim dbus-daemon pipewire tesseract python3 setsid; do
    command -v "$program" >/dev/null || skip "$program is not installed (scripts/setup-debian.sh installs it)"
  done
  for program in xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk; do
    [[ -x /usr/libexec/$program ]] || skip "$program is not installed (scripts/setup-debian.sh installs it)"
  done
  for backend in wlr gtk; do
    [[ -f /usr/share/xdg-desktop-portal/portals/$backend.portal ]] ||
      skip "xdg-desktop-portal-$backend installed no $backend.portal"
  done
  dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q "install ok installed" ||
    skip "qt6-wayland is not installed (scripts/setup-debian.sh installs it)"

  work=$(mktemp -d)
  user=
  cleanup() {
    if [[ -n $user ]]; then
      pkill -KILL -u "$user" 2>/dev/null || true
      userdel "$user" 2>/dev/null || true
    fi
    rm -rf "$work"
  }
  trap cleanup EXIT
  cp "$1" "$work/vesk"
  cp "$2" "$work/text-line-window"
  cp "$3" "$work/virtual-pointer.py"
  cp "$0" "$work/wayland-e2e.sh"
  as_user=()
  if [[ $(id -u) -eq 0 ]]; then
    useradd --system --no-create-home --shell /usr/sbin/nologin --user-group "vesk-wayland-$$" ||
      skip "no user could be made for sway, which refuses to run as root"
    user=vesk-wayland-$$
    chown -R "$user:" "$work"
    as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
  fi
  # In a process group of its own, so that what the session bus started on demand is stopped with the rest.
  status=0
  "${as_user[@]}" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 setsid --wait bash "$work/wayland-e2e.sh" --inside "$work" ||
    status=$?
  exit "$status"
fi

work=$2
cd "$work"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"

cleanup() {
  trap '' TERM
  kill -TERM -- -$$ 2>/dev/null || true
  # A stopped portal ends once it runs again.
  kill -CONT -- -$$ 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  grim failure.png 2>/dev/null && echo "the screen at the failure: $(OMP_THREAD_LIMIT=1 tesseract failure.png - 2>/dev/null | tr -s '\n' ' ')" >&2
  for log in vesk sway dbus pointer; do sed "s/^/$log: /" "$work/$log.log" >&2 || true; done
  swaymsg -t get_tree | python3 -c "$windows" >&2 || true
  exit 1
}
# Microseconds of wall time.
now() { echo "${EPOCHREALTIME/./}"; }
# Polls a condition, for up to 10 seconds of wall time unless told otherwise, however long each test takes.
wait_for() {
  local deadline=$(($(now) + ${2:-10} * 1000000))
  until eval "$1"; do
    (($(now) < deadline)) || fail "timed out waiting for: $1"
    sleep 0.1
  done
}
# Each window of sway's tree: "title: fullscreen x y width height".
windows='
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
for node in walk(json.load(sys.stdin)):
    if node.get("pid"):
        r = node["rect"]
        print("%s: %s %s %s %s %s" % (node["name"], node["fullscreen_mode"], r["x"], r["y"], r["width"], r["height"]))'
# The window of that title: "fullscreen x y width height", or nothing.
window() {
  swaymsg -t get_tree | python3 -c "$windows" | sed -n "s/^$1: //p"
}
# One gesture of the virtual pointer (see virtual-pointer.py), once the compositor has handled it.
pointer() {
  local reply
  echo "$*" >&"$gestures"
  read -r -t 10 reply <&"$replies" && [[ $reply == ok ]] || fail "the virtual pointer did not $*"
}
# A click at X, Y; the pointer comes to rest first, so that the window under it knows where it is.
click() {
  pointer move "$1" "$2"
  sleep 0.3
  pointer press
  pointer release
}
# Whether the pixel at X, Y is the blue of a highlighted menu item.
highlighted() {
  local red blue
  read -r red _ blue < <(grim -g "$1,$2 1x1" -t ppm - | tail -c 3 | od -An -tu1)
  ((blue > red + 60))
}
# Chooses an item of a menu in the menu bar: a click on the menu's title at X, Y, then the pointer rests on
# the item at ITEM_X, ITEM_Y and clicks once the item is highlighted (seen at EDGE_X, left of the pointer).
# A menu that has not opened within 5 seconds is opened again, twice at most; the pointer stirs by a pixel
# while it waits, since a menu that opens under a pointer at rest highlights nothing until the pointer moves.
choose_menu_item() {
  local title_x=$1 title_y=$2 item_x=$3 item_y=$4 edge_x=$5 deadline offset
  for _ in 1 2 3; do
    click "$title_x" "$title_y"
    deadline=$(($(now) + 5000000))
    offset=0
    while (($(now) < deadline)); do
      offset=$((1 - offset))
      pointer move "$item_x" "$((item_y + offset))"
      if highlighted "$edge_x" "$item_y"; then
        pointer press
        pointer release
        return 0
      fi
      sleep 0.1
    done
  done
  fail "the menu item at $item_x, $item_y never showed"
}
# Whether the top of the screen, where the settings show the shortcuts, reads TEXT.
settings_say() {
  grim -g "0,0 1280x240" -s 2 settings.png &&
    OMP_THREAD_LIMIT=1 tesseract settings.png - 2>/dev/null | tr '\n' ' ' | grep -q "$1"
}

# The program's document window floats over the whole output and so over the text, which a screenshot
# taken before the window left would hide. The settings are shown whole, for reading them back.
cat >sway.conf <<'EOF'
xwayland disable
output HEADLESS-1 resolution 1280x800 position 0 0
default_border none
for_window [app_id="vesk" title="— [0-9]+ next"] floating enable, resize set 1280 800, move position 0 0
for_window [app_id="vesk" title="^Settings"] fullscreen enable
EOF
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c sway.conf >sway.log 2>&1 &
sway=$!
# A sway that cannot run here ends at once; one that can makes its socket.
wait_for 'compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*" >/dev/null || ! kill -0 "$sway" 2>/dev/null'
kill -0 "$sway" 2>/dev/null || skip "sway cannot run here: $(tail -3 sway.log | tr '\n' ' ')"
wait_for 'compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" >/dev/null && compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*" >/dev/null'
WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]")")
SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*")
export WAYLAND_DISPLAY SWAYSOCK

# A headless compositor has no input devices, so its clients get no pointer until this one is made.
coproc POINTER { python3 virtual-pointer.py 1280 800 2>pointer.log; }
# Kept apart from the coprocess's variable, which goes when the coprocess ends.
exec {gestures}>&"${POINTER[1]}" {replies}<&"${POINTER[0]}"
read -r -t 10 reply <&"$replies" && [[ $reply == ok ]] || fail "no virtual pointer could be made"

# Only the backends the test names: with another one installed, the portal would offer what that one does
# (the kde backend's global shortcuts, which need a KDE session) where these offer nothing.
mkdir portals
cp /usr/share/xdg-desktop-portal/portals/{wlr,gtk}.portal portals/
export XDG_DESKTOP_PORTAL_DIR=$work/portals
# A session bus of its own, which starts the portal and its backends on the first call.
dbus-daemon --session --nofork --print-address=3 3>bus.address >dbus.log 2>&1 &
wait_for '[[ -s bus.address ]]'
DBUS_SESSION_BUS_ADDRESS=$(head -1 bus.address)
export DBUS_SESSION_BUS_ADDRESS
# The wlr backend will not start without a PipeWire daemon (for screen casts), though screenshots need none.
pipewire >pipewire.log 2>&1 &
wait_for 'compgen -G "$XDG_RUNTIME_DIR/pipewire-0" >/dev/null'
screenshot_portal() {
  dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.Screenshot string:version >/dev/null 2>&1
}
wait_for screenshot_portal 30
portal=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.portal.Desktop | awk '{print $2}')

# The program starts while the portal is stopped, as a portal still starting on a busy login: Edit ▸
# Settings… says that the desktop did not answer, then, once the portal runs and answers the question it
# was left with, what it offers.
kill -STOP "$portal"
printf 'A\n---\n---\n' >"$HOME/A.vesk"
QT_QPA_PLATFORM=wayland ./vesk "$HOME/A.vesk" >vesk.log 2>&1 &
wait_for '[[ $(window "A — 1 next — Vesk") == "0 0 0 1280 800" ]]' 20
choose_menu_item 56 8 99 259 50
wait_for '[[ $(window "Settings — Vesk") == "1 0 0 1280 800" ]]'
wait_for 'settings_say "The desktop did not answer"' 20
kill -CONT "$portal"
wait_for 'settings_say "this desktop offers no global-shortcut portal"' 20
swaymsg '[title="^Settings"] kill' >/dev/null
wait_for '[[ -z $(window "Settings — Vesk") ]]'

# Started once the portal runs: a Qt program may ask the portal while it starts, and would be drawn at its
# first size while the portal is stopped.
./text-line-window "Call the plumber at noon" >text.log 2>&1 &
wait_for '[[ -n $(window "Text line") ]]'

pointer move 640 400
sleep 0.5

# File ▸ Capture Text from Screen, the third item.
choose_menu_item 20 8 110 73 20
wait_for '[[ -n $(window "Vesk Screen Selection — Vesk") ]]'
[[ $(window "Vesk Screen Selection — Vesk") == "1 0 0 1280 800" ]] ||
  fail "the overlay does not cover the output: $(window "Vesk Screen Selection — Vesk")"
[[ -z $(window "A — 1 next — Vesk") ]] || fail "the document window is still shown under the overlay"
sleep 0.5
grim overlay.png
# The text line is at the bottom left of the output, under where the document window was.
pointer move 20 700
pointer press
pointer move 360 740
pointer move 700 790
pointer release
wait_for 'grep -q plumber "$HOME/A.vesk"' 20
[[ $(cat "$HOME/A.vesk") == $'A\n---\nCall the plumber at noon\n---' ]] ||
  fail "unexpected file: $(cat "$HOME/A.vesk")"
wait_for '[[ -n $(window "A — 1 next — Vesk") ]]'

echo "1 passed, 0 failed"
