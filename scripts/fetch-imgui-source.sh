#!/usr/bin/env bash
# Fetches the Dear ImGui release that Debian 12's libimgui-dev is built from
# (source package imgui 1.86+ds-1) and unpacks it into build/third_party/imgui
# for the Windows cross build, which compiles it with the Win32 and Direct3D 12
# backends. The package comes from this machine's own Debian archive through a
# private apt configuration (scripts/apt-source.sh), so no mirror is named
# anywhere in the repository. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/apt-source.sh

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fetch_debian_source fetch-imgui-source imgui 1.86+ds-1 "$codename" build/third_party/imgui
