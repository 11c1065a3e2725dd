#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail
need=()
# libsdl2-dev gives game --window; xvfb and xauth let its test open a window
# without a screen; unifont is the bitmap font the demo disc's glyphs and
# labels are drawn from; libavcodec decodes the movies and encodes their
# test streams; clang compiles the ci preset's optimised engine.
for pkg in cmake ninja-build g++ clang libgtest-dev libgmock-dev zlib1g-dev libbenchmark-dev libpng-dev libsdl2-dev \
  xvfb xauth unifont libavcodec-dev libavutil-dev pkg-config; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi
