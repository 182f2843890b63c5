#!/usr/bin/env bash
# Builds the example project "pulse" with the build tool into a
# self-contained player, build/example-demo/pulse, from this source tree
# (the player's sources are staged and built with CMake), then plays it
# headless and prints what it drew (scripts/play-example.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/linux
out=build/example-demo
# The Linux build's build tool, configured and built first when need be.
scripts/fetch-third-party.sh >/dev/null
if [ ! -f "$build/build.ninja" ]; then
    cmake --preset linux
fi
cmake --build --preset linux --target QuorvalinBuildCli

# The folder is this script's own: earlier build roots go rather than pile up.
rm -rf "$out"
mkdir -p "$out"
echo "build-example: QuorvalinBuildCli --project examples/pulse/project.json --output $out/pulse"
if ! "$build/bin/QuorvalinBuildCli" --project "$PWD/examples/pulse/project.json" --output "$PWD/$out/pulse" \
    --app-root "$PWD" --solution-root "$PWD/$out/root" > "$out/build.log"; then
    tail -n 20 "$out/build.log" >&2
    echo "build-example: the build failed (whole log: $out/build.log)" >&2
    exit 1
fi
grep -E '^(\[[0-9]/6\]|Output Artifact|Final artifact size|BUILD SUCCESSFUL)' "$out/build.log" | sed 's/^/  build: /'

# On Linux the built player loads the shader compiler stand-in from its own
# folder to compile the example's compute echo, which has no blob (it plays
# without it, skipping the echo); the CMake build left it beside the player.
cp "$out/root/build_selfcontained_vs2022_release/bin/libdxcompiler.so" \
    "$out/root/build_selfcontained_vs2022_release/bin/dxcompiler_worker" "$out/"
scripts/play-example.sh "$out/pulse" "$out/root/build_selfcontained_pack/assets/shaders"
