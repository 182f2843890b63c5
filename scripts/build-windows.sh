#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/fetch-miniaudio-source.sh >/dev/null
scripts/fetch-imgui-source.sh >/dev/null
scripts/fetch-orbitron-font.sh >/dev/null
cmake --preset windows
cmake --build --preset windows
