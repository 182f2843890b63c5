#!/usr/bin/env python3
"""Synthesises the example demo's music, examples/pulse/audio/beat.wav: a click
track at 256 BPM, one short blip on every beat (880 Hz, and 1760 Hz on the
first beat of each bar), silence between them, for 32 beats: twice the demo's
16 rows, so that the music still plays when the demo's stop row ends it.
16 kHz mono 16-bit PCM, 3750 samples a beat. Deterministic: the same bytes
on every run."""
import math
import os
import struct
import wave

RATE = 16000
BPM = 256
BEATS = 32
SAMPLES_PER_BEAT = RATE * 60 // BPM  # exactly 3750
BLIP = RATE * 60 // 1000  # 60 ms
ATTACK = RATE * 2 // 1000  # 2 ms
LEVEL = 0.5


def blip(frequency):
    samples = []
    for i in range(BLIP):
        envelope = min(1.0, i / ATTACK) * math.exp(-5.0 * i / BLIP)
        samples.append(LEVEL * envelope * math.sin(2.0 * math.pi * frequency * i / RATE))
    return samples


def main():
    assert RATE * 60 % BPM == 0
    beat = [0.0] * SAMPLES_PER_BEAT
    low, high = blip(880.0), blip(1760.0)
    samples = []
    for index in range(BEATS):
        sound = high if index % 4 == 0 else low
        samples += sound + beat[len(sound):]
    frames = b"".join(struct.pack("<h", int(round(value * 32767))) for value in samples)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "pulse", "audio", "beat.wav")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


if __name__ == "__main__":
    main()
