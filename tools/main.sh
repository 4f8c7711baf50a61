#!/usr/bin/env bash
# Builds the player and runs the main job: every scenario of scenarios/, the whole
# course played on the simulated desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target k57260
build/release/k57260 run scenarios/
