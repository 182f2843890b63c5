#!/usr/bin/env bash
# Fetches miniaudio, the audio library of every program, from Debian 13's
# source package (miniaudio 0.11.22+dfsg-1; Debian 12 has none) and keeps its
# miniaudio.h and LICENSE in third_party/miniaudio, with the Ogg Vorbis
# decoder the package carries for it (extras/stb_vorbis.c), where both
# builds and every player the build tool builds find it (the build copies
# third_party into the player's source tree). Nothing of it is committed. The
# package comes from this machine's own Debian archive through a private apt
# configuration (scripts/apt-source.sh), so no mirror is named anywhere in the
# repository. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/apt-source.sh

fetch_debian_source fetch-miniaudio-source miniaudio 0.11.22+dfsg-1 trixie third_party/miniaudio \
    miniaudio.h LICENSE extras/stb_vorbis.c
