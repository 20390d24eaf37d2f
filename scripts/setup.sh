#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine, only when something
# is missing, so a second run installs nothing.
#
#   scripts/setup.sh           what the client needs to build and run
#                              (./scripts/run.sh)
#   scripts/setup.sh --tests   that, and what the tests need besides
#                              (./scripts/test.sh)
#
# MJ_EXTRA_PACKAGES (a space-separated list) adds packages to either.
set -euo pipefail

tests=0
for arg in "$@"; do
  case "$arg" in
    --tests) tests=1 ;;
    *)
      echo "$(basename "$0"): unknown argument '$arg' (only --tests); nothing was installed." >&2
      exit 2
      ;;
  esac
done

# The client: to build it, then to run it (the GStreamer plugins Qt
# Multimedia loads for cameras and sound, the font the pictures are drawn
# with, and Qt's Wayland platform, on which the client runs where there is
# no X display).
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-webengine-dev libgl-dev libxcb1-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-libav gstreamer1.0-gl
  fonts-wqy-zenhei
  qt6-wayland
)
# The tests: the test framework, the SOCKS5 proxy, and the desktops the
# window tests run on (the X server, a message bus, the X test extension's
# headers, the six window managers, and XWayland for a Wayland session).
if [ "$tests" -eq 1 ]; then
  packages+=(
    googletest libgtest-dev
    microsocks
    xvfb dbus-daemon libxcb-xtest0-dev
    openbox metacity mutter kwin-x11 xfwm4 marco mate-settings-daemon-common
    xwayland
  )
fi
if [ -n "${MJ_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$MJ_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  # Through env, so that sudo, which clears the environment, passes it on.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
