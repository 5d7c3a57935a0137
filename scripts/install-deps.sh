#!/usr/bin/env bash
# Installs, with apt-get, whatever building, running and testing Quillon
# needs and this machine does not have yet. Does nothing when all is there.
# With --runtime: only what the headless programs (quillon-run and the vision
# bridge) need to run, as the container image takes it.
set -euo pipefail

runtime_packages=(
  libqt6core6 libqt6gui6 libqt6dbus6
  libopencv-core406 libopencv-imgproc406 libopencv-imgcodecs406 libopencv-highgui406 libopencv-ml406
  libopencv-objdetect406 libopencv-photo406 libopencv-video406 libopencv-videoio406 libopencv-calib3d406
  libopencv-features2d406 libopencv-dnn406 libopencv-flann406
  libx11-6 libxtst6 libxext6 libxcomposite1 libxcb1 libxcb-shm0 libfreetype6 libfontconfig1 libssl3
  libwayland-client0 libxkbcommon0 xkb-data libpipewire-0.3-0 libdbus-1-3
  libtesseract5 tesseract-ocr-eng tesseract-ocr-chi-sim
  xvfb fonts-wqy-microhei fonts-dejavu-core
)

packages=(
  build-essential cmake ninja-build pkg-config python3
  ccache                             # a file compiled before is not compiled again
  lld                                # links the many test programs quickly
  clang libclang-rt-14-dev          # sanitizer build and libFuzzer
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxtst-dev libxext-dev libxcomposite-dev   # the X11 backend
  linux-libc-dev                     # linux/uinput.h, for the DD component's devices
  libxkbcommon-dev xkb-data          # what the keys of the kernel's input devices type
  qt6-base-dev                       # the GUI; QtGui also decodes PNG, JPEG, GIF pictures
  qt6-translations-l10n              # Qt's own texts (确定, 取消 ...) in Chinese
  libdbus-1-dev                      # the guard in front of Qt's accessibility bridge
  at-spi2-core python3-pyatspi dbus-x11   # the accessibility test
  libopencv-dev                      # the vision bridge, and the benchmarks that compare with it
  opencv-data                        # the cascade files the bridge's classifier tests load
  libfreetype-dev libfontconfig-dev  # the bridge's text in any installed font
  libxcb1-dev libxcb-shm0-dev        # the bridge drawing a matrix into a window
  xvfb xclip xdotool openbox         # tests on a private X server, with and without a window manager
  x11vnc                             # looking at the private X server of a run without a display
  libxft-dev                         # the test probe draws text in a known font
  fonts-wqy-microhei                 # Chinese characters on a fresh machine
  fonts-dejavu-core                  # a fixed Latin font the recognition and font-library tests draw with
  libssl-dev                         # recognition libraries are sealed with libcrypto
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-chi-sim   # engine libraries read text with Tesseract
  libsecret-1-dev                    # the recognition test's password in the desktop's secret store
  podman runc mmdebstrap python3-yaml   # the container image's test and the Kubernetes example's
  sway xwayland                      # the Wayland tests' headless compositor, and X programs under it
  grim wtype x11-xserver-utils       # its screenshots, typing into it, and xhost letting root into its X display
  libwayland-dev wayland-protocols libxkbcommon-dev   # the Wayland backend and the tests' Wayland clients
  libpipewire-0.3-dev libspa-0.2-dev # the desktop portals' screen cast arrives through PipeWire
  pipewire wireplumber               # the portal tests' PipeWire and its session manager
  xdg-desktop-portal xdg-desktop-portal-gnome   # the portals, with GNOME's dialog, in the portal tests
  xdg-desktop-portal-wlr             # the portals' screen cast on wlroots compositors
  mutter                             # the portal tests' headless GNOME compositor
  python3-pyatspi                    # the portal tests answer the portal's dialog as a person would
)
[ "${1:-}" = "--runtime" ] && packages=("${runtime_packages[@]}")

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
