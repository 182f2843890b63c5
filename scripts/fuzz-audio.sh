#!/usr/bin/env bash
# Fuzzes the audio player's memory load, as the player loads music from its
# pack: libFuzzer hands each input to AudioPlayer::LoadFromMemory, and what
# loads is played, sought into and past its end, and stopped
# (tests/fuzz/AudioMemoryFuzzer.cpp), all built with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (the fuzz preset, in
# build/fuzz). The seeds are Ogg Vorbis files that Debian's ffmpeg encodes
# at several rates, channel counts and qualities, with the tests' own Ogg
# fixtures (among them the inputs that once crashed the decoder).
#
#   fuzz-audio.sh [runs]      runs: how many inputs to try (default 200000)
#
# Prints libFuzzer's report and its count of runs. An input that crashes or
# trips a sanitizer is kept in build/fuzz/crashes, and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-200000}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: fuzz-audio.sh [runs]" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "fuzz-audio: clang++ is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "fuzz-audio: ffmpeg is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }

scripts/fetch-third-party.sh >/dev/null  # what configuring the tree needs
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

fuzz=build/fuzz
seeds=$fuzz/seeds
corpus=$fuzz/corpus
crashes=$fuzz/crashes
mkdir -p "$seeds" "$corpus" "$crashes"
if [ ! -f "$seeds/.done" ]; then
    echo "fuzz-audio: encoding the Ogg Vorbis seeds"
    for rate in 8000 22050 44100 48000; do
        for channels in 1 2; do
            for quality in 0 5 10; do
                ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.3:sample_rate=$rate" \
                    -ac "$channels" -c:a libvorbis -q:a "$quality" "$seeds/tone-$rate-$channels-q$quality.ogg"
            done
        done
    done
    ffmpeg -loglevel error -y -f lavfi -i "anoisesrc=duration=0.5:sample_rate=44100" -ac 6 -c:a libvorbis \
        "$seeds/noise-6ch.ogg"
    ffmpeg -loglevel error -y -f lavfi -i "anullsrc=sample_rate=48000:channel_layout=stereo" -t 0.05 \
        -c:a libvorbis "$seeds/silence.ogg"
    cp tests/fixtures/audio/*.og* tests/fixtures/audio-fuzz/*.ogg "$seeds/"
    touch "$seeds/.done"
fi

echo "fuzz-audio: $runs runs of $fuzz/bin/audio_memory_fuzzer"
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "$fuzz/bin/audio_memory_fuzzer" -runs="$runs" -max_len=65536 \
    -timeout=25 -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "$seeds" \
    2> "$fuzz/fuzz.log" || status=$?
grep -E '^(INFO: Seed|Done|stat::|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$fuzz/fuzz.log" || true
if [ "$status" -ne 0 ]; then
    tail -n 40 "$fuzz/fuzz.log" >&2
    echo "fuzz-audio: FAILED: the fuzzer stopped on an input (kept in $crashes; log: $fuzz/fuzz.log)" >&2
    exit 1
fi
echo "fuzz-audio: no crash in $runs runs (log: $fuzz/fuzz.log)"
