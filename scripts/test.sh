#!/usr/bin/env bash
# Builds what changed and runs every test of the Linux build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/fetch-third-party.sh >/dev/null
if [ ! -f build/linux/build.ninja ]; then
    cmake --preset linux
fi
cmake --build --preset linux
ctest --preset linux "$@"
