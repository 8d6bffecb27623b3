#!/usr/bin/env bash
# The main job: builds the archiver and the setup program, shows the archiver at work on a
# sample archive, then starts the setup under Wine (on $DISPLAY when set, otherwise on a
# virtual display, walking through its pages and saving screenshots), and last makes a setup
# for a second product with "wpak setup", signs it and installs it quietly under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/native -j "$(nproc)" --target wpak
mkdir -p build/bin && cp build/native/bin/wpak build/bin/wpak
bash scripts/wpak-demo.sh
bash scripts/build-windows.sh
bash scripts/run-setup.sh
bash scripts/run-builder.sh
