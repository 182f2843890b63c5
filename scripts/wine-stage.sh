#!/usr/bin/env bash
# Runs the Windows build for real: under Wine 10 with real Direct3D 12 (Wine's
# vkd3d over Mesa's software Vulkan driver) in a virtual X display, inside a
# Debian 13 root made with debootstrap. Runs the Windows platform check, the
# example's shader tool in its DXBC mode, the player (from files and packed
# onto its executable), the screen saver, the micro player of a Micro-Demo
# build, the IDE with the stage's own compiler library (used as a user uses
# it, twice) and the runtime package it exports, checking their output,
# files, screenshots and what they play, recorded from a PulseAudio null
# sink (scripts/wine-stage-run.sh and the pieces in scripts/wine-stage do
# that part inside the root).
#
# Needs root (debootstrap, chroot, mounts), debootstrap, and the Windows
# build (scripts/build-windows.sh). The root is kept in build/wine/root and
# reused while its package list is unchanged; screenshots and logs land in
# build/wine/artifacts. The package source is derived at run time from this
# machine's own apt configuration, so no mirror is named in the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/apt-source.sh

fail() {
    echo "wine-stage: FAILED: $*" >&2
    exit 1
}

suite=trixie  # Debian 13: Wine 10, Mesa 25
packages=(wine wine64 xvfb xauth mesa-vulkan-drivers libvulkan1 xdotool x11-apps imagemagick jq
          pulseaudio pulseaudio-utils)
programs=(QuorvalinPlayer.exe QuorvalinIIDE.exe QuorvalinScreenSaver.scr QuorvalinMicroPlayer.exe
          quorvalin_example_shaders.exe quorvalin_pack_example.exe quorvalin_windows_platform_check.exe
          quorvalin_windows_launcher.exe)
# The stage's own compiler library (DXC's interface over D3DCompile) and the
# tool that runs a Micro-Demo build with it, built beside the programs'
# folder, never in it.
stage_tools=(build/windows/wine-stage/dxcompiler.dll build/windows/wine-stage/quorvalin_stage_micro_build.exe)

[ "$(id -u)" -eq 0 ] || fail "must run as root (debootstrap, chroot and mounts need it)"
command -v debootstrap >/dev/null || fail "debootstrap is not installed (scripts/install-deps.sh installs it)"
command -v ffmpeg >/dev/null || fail "ffmpeg is not installed (scripts/install-deps.sh installs it)"
for program in "${programs[@]}"; do
    [ -f "build/windows/bin/$program" ] ||
        fail "build/windows/bin/$program is missing: run scripts/build-windows.sh first"
done
for tool in "${stage_tools[@]}"; do
    [ -f "$tool" ] || fail "$tool is missing: run scripts/build-windows.sh first"
done
[ -d build/windows/bin/editor_assets ] || fail "build/windows/bin/editor_assets is missing: run scripts/build-windows.sh first"

stage=$PWD/build/wine
root=$stage/root
artifacts=$stage/artifacts
stamp=$root/.quorvalin-stage-root
wanted="$suite ${packages[*]}"
mounts=()

# Ends every process still running inside the root, then undoes the mounts,
# innermost first. Runs whatever happens.
cleanup() {
    local pid link
    for pid in /proc/[0-9]*; do
        link=$(readlink "$pid/root" 2>/dev/null || true)
        if [ "$link" = "$root" ] || [ "$link" = "$root.new" ]; then
            kill -KILL "${pid#/proc/}" 2>/dev/null || true
        fi
    done
    local i
    for (( i = ${#mounts[@]} - 1; i >= 0; i-- )); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
            echo "wine-stage: could not unmount ${mounts[i]}" >&2
    done
    mounts=()
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Refuses to delete a folder that still has something mounted below it.
remove_tree() {
    if findmnt -rn -o TARGET | grep -q -F "$1/"; then
        fail "$1 still has mounts below it; not removing it"
    fi
    rm -rf "$1"
}

mount_into() {  # <root> <type> <target below root> [options]
    mount -t "$2" ${4:+-o "$4"} "$2" "$1/$3"
    mounts+=("$1/$3")
}

# A minimal /dev of our own (nothing of the host's is bound in), /proc and
# a private /tmp.
mount_system() {
    local target=$1
    mount_into "$target" proc proc
    mount_into "$target" tmpfs dev mode=0755
    local node
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        IFS=: read -r name major minor <<< "$node"
        mknod -m 666 "$target/dev/$name" c "$major" "$minor"
    done
    mkdir -p "$target/dev/shm" "$target/dev/pts"
    mount_into "$target" tmpfs dev/shm mode=1777
    ln -s /proc/self/fd "$target/dev/fd"
    ln -s /proc/self/fd/0 "$target/dev/stdin"
    ln -s /proc/self/fd/1 "$target/dev/stdout"
    ln -s /proc/self/fd/2 "$target/dev/stderr"
    mount_into "$target" tmpfs tmp mode=1777
}

# The URI of this machine's Debian archive for its own release.
debian_mirror() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || return 0
    local source
    source=$(debian_main_source "$codename")
    echo "${source%% *}"
}

make_root() {
    local mirror
    mirror=$(debian_mirror)
    [ -n "$mirror" ] || fail "no Debian archive with a main component found in this machine's apt sources"
    local building=$root.new
    remove_tree "$root"
    remove_tree "$building"
    mkdir -p "$stage"
    echo "wine-stage: debootstrap of Debian 13 ($suite) from this machine's package source"
    if ! debootstrap --variant=minbase "$suite" "$building" "$mirror" > "$stage/debootstrap.log" 2>&1; then
        tail -n 20 "$stage/debootstrap.log" >&2
        fail "debootstrap of $suite could not fetch from the package source $mirror (log: $stage/debootstrap.log)"
    fi
    cp -L /etc/resolv.conf "$building/etc/resolv.conf" 2>/dev/null || true
    mount_system "$building"
    echo "wine-stage: installing ${packages[*]}"
    if ! chroot "$building" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
            sh -c "apt-get -q update && apt-get install -y -q --no-install-recommends ${packages[*]} && apt-get clean" \
            > "$stage/packages.log" 2>&1; then
        tail -n 20 "$stage/packages.log" >&2
        fail "the packages could not be installed from the package source $mirror (log: $stage/packages.log)"
    fi
    cleanup
    echo "$wanted" > "$building/.quorvalin-stage-root"
    mv "$building" "$root"
}

started=$(date +%s)
if [ "$(cat "$stamp" 2>/dev/null)" = "$wanted" ]; then
    echo "wine-stage: reusing the Debian 13 root in $root"
else
    make_root
    echo "wine-stage: root ready in $(( $(date +%s) - started )) s"
fi

# The run's files, fresh each time: the programs, the stage's tools, the
# IDE's folder (the IDE, its assets, the prebuilt player its export copies
# and the stage's compiler library), the example, its click track encoded as
# Ogg Vorbis, the LZNT1 reference vector and the scripts that run inside.
work=$root/stage
remove_tree "$work"
mkdir -p "$work/bin" "$work/tools" "$work/ide-program" "$work/example" "$work/ogg" "$work/lznt1" "$work/lib"
for program in "${programs[@]}"; do
    cp "build/windows/bin/$program" "$work/bin/"
done
cp "${stage_tools[@]}" "$work/tools/"
cp build/windows/bin/QuorvalinIIDE.exe build/windows/bin/QuorvalinPlayer.exe "${stage_tools[0]}" "$work/ide-program/"
cp -r build/windows/bin/editor_assets "$work/ide-program/"
cp -r examples/pulse/. "$work/example/"
# The click track as Ogg Vorbis, by Debian's ffmpeg (libvorbis): as it is, and
# four times over for the run at the real clock.
encode_vorbis() {  # <output> (WAV on standard input)
    ffmpeg -nostdin -loglevel error -f wav -i pipe:0 -c:a libvorbis -q:a 6 "$1" ||
        fail "ffmpeg could not encode $1 as Ogg Vorbis"
}
encode_vorbis "$work/ogg/beat.ogg" < examples/pulse/audio/beat.wav
perl scripts/wine-stage/repeat-wav.pl examples/pulse/audio/beat.wav 4 | encode_vorbis "$work/ogg/beat-long.ogg"
cp tests/fixtures/lznt1/notes-example.bin tests/fixtures/lznt1/notes-example.lznt1 "$work/lznt1/"
cp scripts/wine-stage-run.sh "$work/run.sh"
cp scripts/wine-stage/* "$work/lib/"

mount_system "$root"
status=0
timeout --kill-after=10 1800 chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/stage LANG=C.UTF-8 \
    bash /stage/run.sh || status=$?
cleanup

remove_tree "$artifacts"
mkdir -p "$artifacts"
cp -r "$work/artifacts/." "$artifacts/" 2>/dev/null || true
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    fail "the run inside the root did not finish within 30 minutes (artifacts: $artifacts)"
fi
[ "$status" -eq 0 ] || fail "see the lines above (screenshots and logs: $artifacts)"
echo "wine-stage: passed in $(( $(date +%s) - started )) s (screenshots and logs: $artifacts)"
