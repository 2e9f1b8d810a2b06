#!/usr/bin/env bash
# Installs what is missing, builds the release build and the demo data, and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIO_BUILD_TESTS=OFF -DBRIO_BUILD_BENCH=OFF
cmake --build build/release
exec build/release/bin/brio_game "$@"
