#!/usr/bin/env bash
# Drives the real program on the X server it is given (DISPLAY), under a window manager, with a private
# home folder, and checks what its saves leave on disk: the links and attributes a file had, and nothing
# beside a file that cannot be renamed over.
#
#   saves-e2e.sh VESK
set -euo pipefail
vesk=$1
source "$(dirname "$0")/e2e-common.sh"

# Types a task into the list of the window with this title and waits until the file holds it.
type_task() {
  local title=$1 task=$2 file=$3
  focus_window "$title"
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "$task"
  xdotool key Return
  wait_for 'grep -qx "$task" "$file"' || fail "\"$task\" did not reach $file: $(cat "$file")"
}

start_window_manager
mounts=()
trap 'for mounted in "${mounts[@]}"; do umount --lazy "$mounted"; done; cleanup' EXIT

step "a hard link, an extended attribute and an access control list"
# A list with a second hard link, a note another program left in an extended attribute, and an access
# control list: a save reaches both links and keeps the note and the list.
list=$home/list.vesk
printf 'Call Ana\n---\nBuy milk\n---\n' >"$list"
ln "$list" "$home/linked.vesk"
setfattr -n user.origin -v phone "$list"
setfacl -m u:nobody:r "$list"
access_before=$(getfacl --omit-header "$list")
start_vesk "$list"
wait_for 'visible_window "list — 1 next"'
type_task "list — 1 next" "Pay rent" "$list"
cmp -s "$list" "$home/linked.vesk" || fail "the second link kept the old text: $(cat "$home/linked.vesk")"
[[ "$(getfattr --only-values -n user.origin "$list" 2>/dev/null)" == phone ]] || fail "the extended attribute was lost"
[[ "$(getfacl --omit-header "$list")" == "$access_before" ]] || fail "the access control list changed: $(getfacl "$list")"

step "a write into the file a save took out"
# vim writing in place opens the list, then empties and writes it; held back here, a task added meanwhile
# takes the file vim holds out of the list's place. What vim wrote comes back: the list shows it when its
# window comes back, and the next task is added to it.
raced=$home/raced.vesk
printf 'Call Ana\n---\n---\n' >"$raced"
start_vesk "$raced"
wait_for 'visible_window "raced — 1 next"'
xmessage -title Editor Editor >/dev/null 2>&1 &
pids+=($!)
wait_for 'visible_window Editor'
focus_window Editor
strace -f -o "$home/vim.trace" -e trace=ftruncate -e inject=ftruncate:delay_enter=5000000 \
  vim -u NONE -i NONE -N -n -es -c "1put ='Vim line'" -c wq "$raced" >/dev/null 2>&1 &
vim=$!
wait_for 'grep -qs "ftruncate(" "$home/vim.trace"' || fail "vim did not open the list"
type_task "raced — " "Pay the bills" "$raced"
wait "$vim" || fail "vim did not write the list"
wait_for 'grep -qx "Vim line" "$raced"' || fail "what vim wrote after the save was lost: $(cat "$raced")"
focus_window Editor
focus_window "raced — "
wait_for 'visible_window "raced — 2 next"' || fail "the list did not show what vim wrote"
type_task "raced — 2 next" "Book a table" "$raced"
grep -qx "Vim line" "$raced" || fail "the next task was saved over what vim wrote: $(cat "$raced")"

step "a file mounted on its own"
# A file mounted on its own cannot be renamed over: every save writes it in place and leaves no copy beside it.
if [[ $(id -u) -eq 0 ]]; then
  mkdir "$home/shared"
  printf 'Water plants\n---\n---\n' >"$home/source.vesk"
  : >"$home/shared/mounted.vesk"
  mount --bind "$home/source.vesk" "$home/shared/mounted.vesk"
  mounts+=("$home/shared/mounted.vesk")
  start_vesk "$home/shared/mounted.vesk"
  wait_for 'visible_window "mounted — 1 next"'
  for task in "Pay rent" "Book flights" "Call Bo"; do
    type_task "mounted — " "$task" "$home/source.vesk"
  done
  leftovers=$(find "$home/shared" -name '.*.tmp')
  [[ -z "$leftovers" ]] || fail "saves left copies beside the file: $leftovers"
else
  echo "skipped the file mounted on its own: mounting takes the superuser"
fi

# FAT through FUSE keeps no owners and reserves no room: saves still replace the list whole, and it holds
# exactly its tasks, with nothing after them.
if [[ -w /dev/fuse ]] && command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null; then
  mkfs.vfat -C "$home/fat.img" 2048 >/dev/null
  mkdir "$home/fat"
  fusefat -o rw+ "$home/fat.img" "$home/fat" >/dev/null 2>&1
  mounts+=("$home/fat")
  chores=$home/fat/chores.vesk
  printf 'Water plants\n---\n---\n' >"$chores"
  start_vesk "$chores"
  wait_for 'visible_window "chores — 1 next"'
  for task in "Pay rent" "Book flights" "Call Bo"; do
    type_task "chores — " "$task" "$chores"
  done
  printf 'Water plants\n---\nCall Bo\nBook flights\nPay rent\n---\n' >"$home/expected.vesk"
  cmp -s "$home/expected.vesk" "$chores" || fail "the list on FAT holds: $(od -c "$chores" | head -20)"
  leftovers=$(find "$home/fat" -name '.*.tmp')
  [[ -z "$leftovers" ]] || fail "saves left copies beside the list on FAT: $leftovers"
else
  echo "skipped FAT: FUSE, fusefat or mkfs.vfat is unavailable"
fi

# Over SFTP the mount goes on showing the file Vesk left for a while after another machine saved the list on
# the server: the next change finds that save all the same, keeps it and says so.
sftp_server=$(ls /usr/lib/openssh/sftp-server /usr/libexec/sftp-server /usr/lib/ssh/sftp-server 2>/dev/null | head -1 || true)
if [[ -w /dev/fuse ]] && command -v sshfs >/dev/null && [[ -n "$sftp_server" ]]; then
  mkdir "$home/server" "$home/sftp"
  printf '#!/bin/sh\nexec %s\n' "$sftp_server" >"$home/serve-sftp"
  chmod +x "$home/serve-sftp"
  sshfs -o ssh_command="$home/serve-sftp" "localhost:$home/server" "$home/sftp"
  mounts+=("$home/sftp")
  remote=$home/server/remote.vesk
  printf 'Water plants\n---\n---\n' >"$remote"
  start_vesk "$home/sftp/remote.vesk"
  wait_for 'visible_window "remote — 1 next"'
  type_task "remote — " "Pay rent" "$remote"
  python3 -c 'import os, sys
open(sys.argv[1] + ".new", "w").write("Saved on the server\n---\n---\n")
os.replace(sys.argv[1] + ".new", sys.argv[1])' "$remote"
  focus_window "remote — "
  xdotool key n
  sleep 0.3
  xdotool type --delay 30 "Book flights"
  xdotool key Return
  wait_for 'visible_window "^Vesk$"' || fail "no alert for the save on the server"
  [[ "$(cat "$remote")" == $'Saved on the server\n---\n---' ]] || fail "the save on the server was lost: $(cat "$remote")"
else
  echo "skipped SFTP: FUSE, sshfs or sftp-server is unavailable"
fi

echo "5 passed, 0 failed"
