#!/usr/bin/env bash
# Fetches every third-party file that configuring a preset needs and that the
# repository does not hold: miniaudio's sources (both builds), Dear ImGui's
# sources (the Windows cross build) and Orbitron Medium (the IDE of both
# builds). Run it before any `cmake --preset`; each fetch returns at once when
# its files are already there, so it is quick to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/fetch-miniaudio-source.sh
scripts/fetch-imgui-source.sh
scripts/fetch-orbitron-font.sh
