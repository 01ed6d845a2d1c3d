#!/usr/bin/env bash
# Installs the Debian packages a group of tasks needs: build, test, peers (benchmarks), viewers
# (the picture viewers the view benchmarks compare with), fuzz.
# Quick when everything is there already: apt-get runs only for what is missing.
set -euo pipefail

packages_build="g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev libxcb1-dev libcups2-dev fonts-dejavu-core"
packages_test="clang libclang-rt-14-dev desktop-file-utils shared-mime-info xvfb xauth x11-utils xclip xdotool openbox cups printer-driver-cups-pdf poppler-utils imagemagick python3-pil libtiff-tools netpbm giflib-tools strace"
packages_peers="imagemagick graphicsmagick libvips-tools netpbm libtiff-tools giflib-tools python3-pil hyperfine"
packages_viewers="feh nsxiv qimgv qt5-image-formats-plugins xvfb xdotool imagemagick python3-pil"
packages_fuzz="clang libclang-rt-14-dev"
# Start-up reads the font configuration ahead of Qt.
packages_build="$packages_build libfontconfig-dev"
# Print jobs deflate their pictures with ISA-L into zlib streams.
packages_build="$packages_build zlib1g-dev libisal-dev"

wanted=""
for group in "$@"; do
  var="packages_${group}"
  wanted="$wanted ${!var}"
done

missing=""
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  case "$status" in
    *"ok installed"*) ;;
    *) missing="$missing $pkg" ;;
  esac
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
