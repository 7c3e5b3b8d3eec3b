#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it: a window where there is a
# display, otherwise a headless run that reports what it did. Extra arguments go to dino
# (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target dino
exec ./build/default/tools/dino/dino "$@"
