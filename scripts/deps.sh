#!/usr/bin/env bash
# Installs the system packages the build and the tests need, when missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-dev lld libffi-dev libgtest-dev libgmock-dev ffmpeg
          libbenchmark-dev libssl-dev openssl libpng-dev libjpeg62-turbo-dev imagemagick libvips-dev
          python3 iproute2 pkg-config libuv1-dev tmux)
packages+=(libmagickwand-dev)  # ImageMagick in process, a peer of the picture bench
packages+=(liblnk-utils libimage-exiftool-perl)  # outside readers of shell links
packages+=(mediainfo atomicparsley)  # outside readers of movies
packages+=(libfreetype-dev fonts-dejavu-core)  # font metrics of text tracks, text in desktop screenshots
packages+=(dpkg-dev man-db)  # the Debian package (dpkg-shlibdeps) and the installed manual pages
packages+=(libedit-dev)  # line editing in rbhost repl
packages+=(python3-numpy)  # the window-mask benchmark's peer
packages+=(libavcodec-dev libavformat-dev libswscale-dev libturbojpeg0-dev)  # image decompressors
packages+=(libcurl4-openssl-dev)  # http and https movie data
packages+=(libswresample-dev sox libasound2-dev)  # played sound: sample conversion; the tests measure the WAV sink; ALSA output
packages+=(libsystemd-dev dbus python3-dbusmock systemd)  # sd-bus backends, their private-bus peers, busctl
packages+=(xvfb openbox xdotool x11-utils xterm trayer libxcb1-dev libxcb-shape0-dev libxcb-shm0-dev)  # the X11 backend and its peers
packages+=(icc-profiles-free dunst)  # a real display profile; a notification daemon that draws its balloons
packages+=(lua5.4)  # the interpreter benchmark's second peer
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" </dev/null
fi
