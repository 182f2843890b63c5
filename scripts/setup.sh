#!/usr/bin/env bash
# One command for a fresh machine: installs the packages and builds the Linux
# build (programs, tests, benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/fetch-third-party.sh  # miniaudio, Dear ImGui's sources and the IDE's Orbitron font: what configuring needs
cmake --preset linux
cmake --build --preset linux
echo "setup: built into build/linux (programs in build/linux/bin)"
scripts/build-example.sh  # builds the example with the build tool and plays it headless
