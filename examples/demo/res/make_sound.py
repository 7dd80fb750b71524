#!/usr/bin/env python3
"""Writes res/chime.wav, the demo's sound: two short notes in 0.4 s.

A 880 Hz note over the first 0.2 s, then a 1320 Hz note over the next
0.2 s, each with a quick attack and a falling tail, 16-bit mono at
44100 Hz. Standard library only; run from anywhere.
"""
import math
import os
import struct
import wave

RATE = 44100
NOTE_SECONDS = 0.2
NOTES = (880.0, 1320.0)
AMPLITUDE = 0.6


def note(freq):
    n = int(RATE * NOTE_SECONDS)
    attack = int(RATE * 0.005)
    out = []
    for i in range(n):
        env = min(1.0, i / attack) * math.exp(-4.0 * i / n)
        # The last 5 ms fade to zero, so the notes join without a click.
        env *= min(1.0, (n - i) / attack)
        out.append(AMPLITUDE * env * math.sin(2 * math.pi * freq * i / RATE))
    return out


def main():
    samples = [s for f in NOTES for s in note(f)]
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "chime.wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))
    print(f"wrote {path}: {len(samples)} frames")


if __name__ == "__main__":
    main()
