#!/usr/bin/env bash
# Installs what the build, the tests and the game need on Debian 12 (as root).
# Quick when everything is already there.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  clang-14 libclang-rt-14-dev lld  # lld links both builds
  ccache  # builds again from its cache on a machine that built before
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev
  libfreetype-dev libimagequant-dev fonts-dejavu-core fonts-noto-cjk
  fonts-misaki  # the Japanese menus' font of the demo disc, an 8-pixel bitmap gothic
  libcairo2-dev  # paints the HUD bitmaps of the demo disc
  xorriso genisoimage
  ffmpeg  # test-only: decodes the FLIC writer's files and checks the movies
  libmpeg2-4-dev  # decodes the movies
  libavcodec-dev libavutil-dev  # the movie muxer encodes the demo disc's movies
  espeak-ng libespeak-ng-dev libsoxr-dev  # speaks and resamples the commentary's phrases
  xvfb xdotool  # test-only: the game in a real window, worked from the keyboard
  tesseract-ocr  # test-only: reads a menu back as words
)

# One query for all of them (a process per package took seconds): dpkg-query names each
# package it knows with its state, and says nothing of one it has never heard of (its
# complaint on stderr and its status are left aside); a package is there when it is
# "install ok installed".
declare -A installed=()
while IFS=$'\t' read -r name status; do
  [ "$status" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these Debian packages are missing; run as root to install them: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
