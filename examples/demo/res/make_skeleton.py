#!/usr/bin/env python3
"""Writes the demo's skeleton: swing.png (a 32 x 16 page of two flat
squares, orange and pale yellow), swing.atlas (its two regions) and
swing.skel, in the skeleton editor's 3.7 binary form (written by the
test fixtures' encoder, tests/fixtures/spine/skel37.py): a post with an arm that swings back and forth once a second, a
disc at the arm's end.

    python3 make_skeleton.py        # writes the three files here
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "fixtures", "spine"))
import skel37  # noqa: E402
COLOURS = [(250, 150, 40, 255), (255, 240, 180, 255)]


def png(width, height, pixel):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


ATLAS = """swing.png
size: 32,16
format: RGBA8888
filter: Linear,Linear
bar
  rotate: false
  xy: 0, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
disc
  rotate: false
  xy: 16, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
"""

SKELETON = {
    "skeleton": {"hash": "demo", "spine": "3.7.94", "width": 60, "height": 60},
    "bones": [
        {"name": "root"},
        {"name": "arm", "parent": "root", "y": 6, "rotation": 90, "length": 36},
        {"name": "tip", "parent": "arm", "x": 36},
    ],
    "slots": [
        {"name": "post", "bone": "root", "attachment": "bar"},
        {"name": "arm", "bone": "arm", "attachment": "bar", "color": "ffffffe0"},
        {"name": "tip", "bone": "tip", "attachment": "disc"},
    ],
    "skins": {
        "default": {
            "post": {"bar": {"width": 20, "height": 12}},
            "arm": {"bar": {"x": 18, "width": 36, "height": 6}},
            "tip": {"disc": {"width": 14, "height": 14, "rotation": 45}},
        },
    },
    "animations": {
        "swing": {
            "bones": {
                "arm": {"rotate": [{"time": 0, "angle": -35, "curve": [0.4, 0, 0.6, 1]},
                                   {"time": 0.5, "angle": 35, "curve": [0.4, 0, 0.6, 1]},
                                   {"time": 1, "angle": -35}]},
            },
        },
    },
}


def main():
    with open(os.path.join(HERE, "swing.png"), "wb") as f:
        f.write(png(32, 16, lambda x, y: COLOURS[x // 16]))
    with open(os.path.join(HERE, "swing.atlas"), "w") as f:
        f.write(ATLAS)
    with open(os.path.join(HERE, "swing.skel"), "wb") as f:
        f.write(skel37.encode(SKELETON))


if __name__ == "__main__":
    main()
