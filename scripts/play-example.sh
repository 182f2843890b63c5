#!/usr/bin/env bash
# Plays the example project "pulse" in the Linux build's headless player and
# prints what the player did: its own output, then what each stretch of
# frames drew on which beats: scenes, post effects, compute dispatches and
# transitions, named by their blobs (read from the headless runtime's trace),
# and its music: which clip started on which beat and, at the demo's stop,
# where the music was against the demo's time (from the player's own lines).
# The player runs at the real clock, as the audio device does, and gets
# Escape after 4 s; music more than 50 ms out of step with the demo, or no
# music at all, fails the run.
#
#   play-example.sh                      the Linux build's player beside the example
#   play-example.sh <player> <blobs>     a built self-contained player (its
#                                        libraries beside it); shaders named
#                                        from the .cso files in <blobs>
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/linux
example=$build/examples/pulse
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT

if [ $# -ge 2 ]; then
    player=$(basename "$1")
    blobs=$2
    cp "$1" "$run/"
    for library in "$(dirname "$1")"/libdxcompiler.so "$(dirname "$1")"/dxcompiler_worker; do
        if [ -e "$library" ]; then cp "$library" "$run/"; fi
    done
    echo "play-example: $player --windowed --no-loop (self-contained)"
else
    # The Linux build's player and the example's blobs, configured and built
    # first when need be.
    scripts/fetch-third-party.sh >/dev/null
    if [ ! -f "$build/build.ninja" ]; then
        cmake --preset linux
    fi
    cmake --build --preset linux --target QuorvalinPlayer quorvalin_example_pulse
    player=QuorvalinPlayer
    blobs=$run/assets/shaders
    cp -r "$example/project.json" "$example/shaders" "$example/assets" "$example/audio" "$run/"
    cp "$build/bin/QuorvalinPlayer" "$run/"
    echo "play-example: QuorvalinPlayer --windowed --no-loop in a copy of $example"
fi

status=0
(cd "$run" && TMPDIR="$run" XDG_RUNTIME_DIR="$run" QUORVALIN_HEADLESS_SCRIPT="4s:key=escape" \
    QUORVALIN_HEADLESS_TRACE="$run/trace.txt" "./$player" --windowed --no-loop) > "$run/out.txt" || status=$?
sed 's/^/  player: /' "$run/out.txt"
echo "play-example: exit code $status"

# FNV-1a (64-bit) of a file, as the trace names pixel shaders.
fnv1a() {
    local hash=-3750763034362895579  # 0xcbf29ce484222325
    local byte
    for byte in $(od -An -v -tu1 "$1"); do
        hash=$(( (hash ^ byte) * 1099511628211 ))
    done
    printf '%016x' "$hash"
}

names=""
for blob in "$blobs"/*.cso; do
    names="$names $(fnv1a "$blob")=$(basename "$blob" .cso)"
done

awk -v names="$names" '
    BEGIN { n = split(names, pairs, " "); for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); shader[kv[1]] = kv[2] } }
    function add(item) { drawn = drawn (drawn == "" ? "" : " + ") item }
    function flush() {
        if (frame == 0) return
        if (current == "") printf "  frames %3d-%3d  black\n", first, frame
        else printf "  frames %3d-%3d  %s, beats %d-%d\n", first, frame, current, firstBeat, lastBeat
    }
    /^draw/ { add((substr($2, 4) in shader) ? shader[substr($2, 4)] : "?"); beat = $6 }
    /^dispatch/ { add("dispatch " $2 "x" $3) }
    /^present/ {
        if (frame == 0 || drawn != current) { flush(); current = drawn; first = frame + 1; firstBeat = beat }
        lastBeat = beat
        frame++
        drawn = ""
    }
    /^error/ { errors++ }
    END {
        flush()
        printf "play-example: %d frames presented, %d runtime errors\n", frame, errors + 0
    }' "$run/trace.txt"

# The music: "Music: clip <n> (<path>) started on beat <b> at <t> s" and
# "Music: stopped on beat <b> at <m> s of the music, demo time <t> s". From
# its start to the stop the music must have moved on as far as the demo did.
awk '
    /^Music: clip / {
        clip = $3; path = $4; gsub(/[()]/, "", path); n = split(path, parts, "/")
        startBeat = $8; startTime = $10
        printf "play-example: music: clip %s (%s) started on beat %s, at %.3f s of the demo\n", clip, parts[n], startBeat, startTime
        started = 1
    }
    /^Music: stopped / {
        stopBeat = $5; music = $7; demo = $14
        apart = (music - (demo - startTime)) * 1000
        printf "play-example: music: at the stop on beat %s the music was at %.3f s, the demo at %.3f s: ", stopBeat, music, demo
        if (apart > 50 || apart < -50) { printf "OUT OF STEP by %+.0f ms\n", apart; bad = 1 }
        else printf "in step (%+.0f ms)\n", apart
        stopped = 1
    }
    END {
        if (!started) { print "play-example: FAILED: no music started"; exit 1 }
        if (!stopped) { print "play-example: FAILED: the music was not playing at the stop"; exit 1 }
        exit bad
    }' "$run/out.txt" || status=1
exit "$status"
