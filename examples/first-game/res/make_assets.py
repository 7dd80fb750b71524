#!/usr/bin/env python3
"""Makes the first game's pictures and sound: res/player.png (a 64 x 24
paddle), res/ball.png (a 24 x 24 disc), res/beep.wav (a tenth of a second
at 880 Hz) and the launch picture splash.png at the bundle's root.

    python3 res/make_assets.py      # from examples/first-game/
"""
import math
import os
import struct
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixel):
    """An RGBA PNG whose pixel (x, y) from the top left is pixel(x, y)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


def paddle(x, y):
    inside = 2 <= y <= 21 and 2 <= x <= 61
    return (90, 200, 250, 255) if inside else (0, 0, 0, 0)


def disc(x, y):
    d = math.hypot(x - 11.5, y - 11.5)
    if d > 11.5:
        return (0, 0, 0, 0)
    light = 255 if d < 8 else 220
    return (light, light * 3 // 4, 60, 255)


def splash(x, y):
    # A dark field with a lighter band: nothing to read, only to see.
    return (20, 30, 60, 255) if abs(y - 40) > 10 else (90, 200, 250, 255)


def beep(path):
    rate, seconds = 22050, 0.1
    n = int(rate * seconds)
    frames = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * 880 * i / rate) * (1 - i / n)))
                      for i in range(n))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


if __name__ == "__main__":
    png(os.path.join(HERE, "player.png"), 64, 24, paddle)
    png(os.path.join(HERE, "ball.png"), 24, 24, disc)
    png(os.path.join(HERE, "..", "splash.png"), 160, 80, splash)
    beep(os.path.join(HERE, "beep.wav"))
