#!/usr/bin/env bash
# The one place that installs what the game needs on Debian 12. Safe to run again:
# it only calls apt-get when a package is missing.
set -euo pipefail

PACKAGES=(
  # toolchain (clang builds the game: g++ 12 destroys some coroutine temporaries twice)
  g++ clang cmake ninja-build pkg-config git ca-certificates
  # the sanitizer runtimes for scripts/test.sh asan (only a recommendation of clang's)
  libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # engine libraries
  libsdl2-dev libbox2d-dev libbullet-dev librecast-dev libsoundtouch-dev
  nlohmann-json3-dev libstb-dev libcurl4-openssl-dev libcpp-httplib-dev
  libmicrohttpd-dev libpq-dev
  libsqlite3-dev libfreetype-dev libepoxy-dev libkissfft-dev libsndfile1-dev
  libspng-dev fonts-dejavu-core
  # the interface's rounded face and its button icons (the game falls back to DejaVu
  # when either is missing)
  fonts-comfortaa fonts-font-awesome
  # headless rendering and the tools the tests use to play the game
  xvfb xauth libosmesa6-dev libegl-dev libgles-dev mesa-utils libegl-mesa0 libgl1-mesa-dri
  espeak-ng sox
  # the animator controllers' generator and its test
  python3
  # the ad server's tests run it on a PostgreSQL server of their own
  postgresql
  # the yardstick of the colouring fill's benchmark (bench/ only, never the game)
  libopencv-imgproc-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
else
  echo "setup: every package is installed"
fi
