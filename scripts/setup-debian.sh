#!/usr/bin/env bash
# Installs every Debian 12 package Vesk needs to build, run and test. Quick when all is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-wayland
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng fonts-dejavu-core fonts-liberation2
  libxcb1-dev libxcb-keysyms1-dev libxcb-xkb-dev libxcb-damage0-dev libxcb-xtest0-dev libx11-dev libx11-xcb-dev libsystemd-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format-14
  xvfb xauth xdotool x11-utils x11-xkb-utils imagemagick trayer openbox dbus
  desktop-file-utils shared-mime-info python3 acl attr vim strace
  fuse3 sshfs openssh-sftp-server bindfs fusefat dosfstools
  sway grim pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
