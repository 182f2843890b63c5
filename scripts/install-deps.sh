#!/usr/bin/env bash
# Installs every Debian 12 package the two builds need. Safe to run again.
set -euo pipefail

packages=(
    # build
    cmake ninja-build pkg-config g++
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev  # the fuzz preset: clang with libFuzzer and the sanitizers (scripts/fuzz-audio.sh)
    # libraries of the Linux build
    nlohmann-json3-dev directx-headers-dev libstb-dev
    glslang-dev glslang-tools spirv-tools
    libimgui-dev libsndfile1-dev
    fonts-hack  # Hack-Regular.ttf and Hack-Italic.ttf, copied beside the IDE
    python3-fonttools  # turns the Orbitron package's WOFF file into TrueType (scripts/fetch-orbitron-font.sh)
    ffmpeg      # the IDE's preview video export runs it; its tests encode a real clip; the Wine stage and
                # scripts/fuzz-audio.sh encode Ogg Vorbis with it
    # Windows cross build
    g++-mingw-w64-x86-64
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686  # the 32-bit micro player; its objdump reads the imports
    xz-utils  # unpacks the Dear ImGui source package (scripts/fetch-imgui-source.sh)
    # the Windows programs under Wine, in a Debian 13 root (scripts/wine-stage.sh)
    debootstrap
)

# npm fetches the Orbitron font package (scripts/fetch-orbitron-font.sh); any
# npm already on PATH will do, Debian's otherwise.
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
