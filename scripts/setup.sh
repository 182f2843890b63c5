#!/usr/bin/env bash
# One command for a fresh machine: installs the packages and builds the Linux
# build (programs, tests, benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/fetch-miniaudio-source.sh  # miniaudio, the audio library of both builds
scripts/fetch-imgui-source.sh  # Dear ImGui sources for the Windows cross build
scripts/fetch-orbitron-font.sh  # the IDE's interface and menu font, shipped by both builds
cmake --preset linux
cmake --build --preset linux
echo "setup: built into build/linux (programs in build/linux/bin)"
scripts/build-example.sh  # builds the example with the build tool and plays it headless
