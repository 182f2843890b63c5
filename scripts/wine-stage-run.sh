#!/usr/bin/env bash
# The part of scripts/wine-stage.sh that runs inside the Debian 13 root (as
# /stage/run.sh, with the pieces of scripts/wine-stage in /stage/lib, the
# Windows programs in /stage/bin, the stage's own tools beside the stage's
# compiler library in /stage/tools, the IDE's folder in /stage/ide-program,
# the example project in /stage/example, its click track as Ogg Vorbis in
# /stage/ogg and the LZNT1 reference vector in /stage/lznt1), one program
# after another on one virtual display, each from a folder whose name holds
# characters beyond any one code page (as a user's folder named in their own
# script does): Latin-1 and Greek in one, CJK in the other, with spaces:
#   1. the Windows platform check;
#   2. the example's blobs, compiled by its shader tool in DXBC mode, each
#      beginning with "DXBC";
#   3. the player on the example beside it, then packed onto its executable,
#      then the screen saver packed the same way with /s, /c and /p, then
#      the micro player of a Micro-Demo build (player.sh): full screen,
#      Direct3D 12 at a forced feature level 12.0, a virtual frame clock,
#      screenshots until the picture holds at the stop row, then a key; and
#      the player once more at the real clock, its music against its time;
#      the micro player and the run at the real clock play the click track
#      as Ogg Vorbis (from the pack and from a file), the others as WAV;
#   4. the IDE, twice, used as a user uses it (ide.sh): the example opened,
#      its modes, editing, compiling and saving its first scene, the Post
#      FX mode, the export of a runtime package, the windows of its menus,
#      a theme switch; the saved example reopened;
#   5. the exported runtime package, played from its folder.
# What each program plays goes to a PulseAudio null sink, recorded per run
# (sound.sh): the clip must sound while it plays and nothing after it ended
# or its transport stopped. Every step that waits for a program prints how
# long it waited. Every failed check prints a "wine-stage: FAILED:" line;
# the script exits with 1 when there was one. Screenshots and logs go to
# /stage/artifacts.
set -euo pipefail

export WINEPREFIX=/stage/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export XDG_RUNTIME_DIR=/stage/xdg
artifacts=/stage/artifacts
# The folders the programs and their files run from (no code page holds
# either name whole).
latin_greek="/stage/Jürgen Ωmega"
cjk="/stage/東京 デモ"

# shellcheck source=scripts/wine-stage/display.sh
. /stage/lib/display.sh
# shellcheck source=scripts/wine-stage/player.sh
. /stage/lib/player.sh
# shellcheck source=scripts/wine-stage/ide.sh
. /stage/lib/ide.sh
# shellcheck source=scripts/wine-stage/sound.sh
. /stage/lib/sound.sh

trap 'stop_sound; stop_display' EXIT
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$artifacts"
run_started=$(milliseconds)
section_started=$run_started

# Prints the time the last section took.
section_done() {  # <name>
    local now
    now=$(milliseconds)
    say "($1: $(seconds_text $((now - section_started))) s)"
    section_started=$now
}

start_display
start_sound
# Points below the player's overlay bar; the first is the centre.
sample_points=("$centre_x,$centre_y" "$((screen_width / 4)),$((screen_height * 3 / 4))"
               "$((screen_width * 3 / 4)),$((screen_height * 3 / 4))" "$((screen_width / 8)),$((screen_height / 2))")
section_done "the display, the Wine prefix and the sound server"

# --- 1. the platform layer's Windows services ------------------------------------------

say "the Windows platform check"
rm -rf "$latin_greek" "$cjk"
mkdir -p "$latin_greek" "$cjk"
cp -r /stage/lznt1 "$cjk/"
status=0
(cd /stage/bin && timeout 120 wine quorvalin_windows_platform_check.exe "$(windows_path "$cjk/lznt1")") \
    > "$artifacts/platform-check.txt" 2>&1 || status=$?
sed 's/\r$//; s/^/  /' "$artifacts/platform-check.txt"
[ "$status" -eq 0 ] || failed "the Windows platform check ended with exit code $status"

# --- 2. the example's DXBC blobs ---------------------------------------------------------

files=$latin_greek/files
mkdir -p "$files"
cp -r /stage/example/. "$files/"
cp /stage/bin/QuorvalinPlayer.exe "$files/"
say "compiling the example's blobs with D3DCompile (shader model 5.0)"
status=0
(cd /stage/bin && timeout 300 wine quorvalin_example_shaders.exe --dxbc "$(windows_path "$files/project.json")" \
    "$(windows_path "$files")") > "$artifacts/blobs.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { sed 's/^/  /' "$artifacts/blobs.txt"; failed "the shader tool ended with exit code $status"; }

blobs=(assets/shaders/vertex.cso)
while IFS= read -r blob; do
    blobs+=("$blob")
done < <(grep -o '"precompiled": *"[^"]*"' "$files/project.json" | sed 's/.*"\([^"]*\)"$/\1/')
for transition in "$files"/assets/shaders/transition_*.cso; do
    if [ -f "$transition" ]; then
        blobs+=("${transition#"$files/"}")
    fi
done
if grep -q '"transStem": *"[^"]' "$files/project.json" && [ "${blobs[-1]}" = "${blobs[-1]#*/transition_}" ]; then
    failed "the track uses a transition, but no transition blob was written"
fi
for blob in "${blobs[@]}"; do
    if [ ! -f "$files/$blob" ]; then
        failed "blob $blob is missing"
    elif [ "$(head -c 4 "$files/$blob")" != "DXBC" ]; then
        failed "blob $blob does not begin with \"DXBC\""
    fi
done
say "${#blobs[@]} blobs checked"
section_done "the platform check and the blobs"

# --- 3. the players -----------------------------------------------------------------------------

play player "$files" QuorvalinPlayer.exe --no-loop
cp -r "$files" "$cjk/in-time"
play_in_time "$cjk/in-time" QuorvalinPlayer.exe /stage/ogg/beat-long.ogg
section_done "the player"

# Packs the example onto a copy of <runtime> as <output> (as a
# Self-Contained build does); fails the stage otherwise.
pack_example() {  # <runtime> <output folder> <output name>
    rm -rf "$2"
    mkdir -p "$2"
    local status=0
    (cd /stage/bin && timeout 120 wine quorvalin_pack_example.exe "$(windows_path "$1")" \
        "$(windows_path "$files/project.json")" "$(windows_path "$2/$3")") > "$artifacts/pack-$3.txt" 2>&1 ||
        status=$?
    if [ "$status" -ne 0 ] || [ ! -f "$2/$3" ]; then
        sed 's/^/  /' "$artifacts/pack-$3.txt"
        failed "packing the example onto $(basename "$1") ended with exit code $status"
        return 1
    fi
}

if pack_example "$files/QuorvalinPlayer.exe" "$latin_greek/packed" Pulse.exe; then
    play_packed=1 play packed "$latin_greek/packed" Pulse.exe --no-loop
fi
section_done "the packed player"

# The screen saver as Windows starts it: /s plays until a key, /c shows its
# message box, /p with a window handle ends at once.
if pack_example /stage/bin/QuorvalinScreenSaver.scr "$cjk/saver" Pulse.scr; then
    play_packed=1 play_title=0 play_end_key=space play saver "$cjk/saver" Pulse.scr /s
    saver_configure "$cjk/saver" Pulse.scr
    saver_preview "$cjk/saver" Pulse.scr
fi
section_done "the screen saver"

# The micro player with the pack of a Micro-Demo build of the example whose
# click track is Ogg Vorbis.
say "micro: a Micro-Demo build of the example, its clip as Ogg Vorbis, on the built micro player"
ogg_files=$latin_greek/ogg
cp -r "$files" "$ogg_files"
use_clip "$ogg_files" /stage/ogg/beat.ogg || failed "micro: the example's copy with its clip as Ogg Vorbis could not be made"
mkdir -p "$latin_greek/micro" "$artifacts/micro"
status=0
(cd /stage/tools && timeout 300 wine quorvalin_stage_micro_build.exe "$(windows_path "$ogg_files/project.json")" \
    'Z:\stage\bin\QuorvalinMicroPlayer.exe' "$(windows_path "$latin_greek/micro/Pulse.exe")" \
    "$(windows_path "$cjk/micro-build")") > "$artifacts/micro/build.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q "BUILD SUCCESSFUL" "$artifacts/micro/build.txt"; then
    sed 's/^/  /' "$artifacts/micro/build.txt" | tail -n 20
    failed "micro: the Micro-Demo build ended with exit code $status (log: micro/build.txt)"
else
    grep -q "placeholder" "$artifacts/micro/build.txt" &&
        failed "micro: the build replaced modules that did not compile with placeholders (log: micro/build.txt)"
    play micro "$latin_greek/micro" Pulse.exe --no-loop
fi
section_done "the micro player"

# --- 4. the IDE ------------------------------------------------------------------------------------

ide_checks
section_done "the IDE"

# --- 5. the exported runtime package ----------------------------------------------------------------

if [ -f "$export_folder/Pulse.exe" ]; then
    play export "$export_folder" Pulse.exe --no-loop
    section_done "the exported package"
fi

say "the run inside the root took $(seconds_text $(( $(milliseconds) - run_started ))) s"
if [ "$failures" -gt 0 ]; then
    echo "wine-stage: $failures check(s) failed" >&2
    exit 1
fi
say "every check passed"
