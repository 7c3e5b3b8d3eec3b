#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: a window where there is a
# display, otherwise a headless run that reports what it did. Extra arguments go to dino
# (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Its own build folder without tests, where a warning from a newer compiler stays a
# warning (the test build treats warnings as errors).
cmake --preset play
cmake --build --preset play -j "$(nproc)" --target dino
exec ./build/play/tools/dino/dino "$@"
