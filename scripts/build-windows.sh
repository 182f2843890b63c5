#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows
cmake --build --preset windows
