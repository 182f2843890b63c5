#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 into build/windows, then
# the micro player for 32-bit x86 as a Micro-Demo build configures it (the
# standalone player project with the pipeline's initial cache) in
# build/windows-x86, checked and copied to build/windows/bin/x86.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/fetch-third-party.sh >/dev/null
cmake --preset windows
cmake --build --preset windows

# The player's source tree as the build pipeline stages it (its sdk_source),
# made of links into this checkout so that a rebuild sees every change.
echo "build-windows: the micro player for 32-bit x86 (build/windows-x86)"
x86=build/windows-x86
mkdir -p "$x86/sdk_source"
ln -sfn "$PWD/templates/Standalone_CMakeLists.txt" "$x86/sdk_source/CMakeLists.txt"
for entry in include src third_party; do
    ln -sfn "$PWD/$entry" "$x86/sdk_source/$entry"
done
cmake -S "$x86/sdk_source" -B "$x86/micro" -G Ninja -C cmake/caches/micro-build.cmake \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQUORVALIN_WARNINGS_AS_ERRORS=ON
cmake --build "$x86/micro" --target QuorvalinMicroPlayer
mkdir -p build/windows/bin/x86
cp "$x86/micro/bin/QuorvalinMicroPlayer.exe" build/windows/bin/x86/
scripts/check-windows-x86.sh build/windows/bin/x86/QuorvalinMicroPlayer.exe
