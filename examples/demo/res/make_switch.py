#!/usr/bin/env python3
"""Draws the images of the demo's on/off switch, RGBA PNGs that the switch
masks as whole textures (a sheet frame would show the whole sheet):

  switch_mask.png   36 x 16, a white pill: where the switch shows
  switch_on.png     56 x 16, orange, the side shown when on
  switch_off.png    56 x 16, grey, the side shown when off
  switch_thumb.png  16 x 16, a light disc with a dark edge

    python3 make_switch.py        # writes them here
"""
import os
import struct
import zlib


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def pill(width, height, x, y):
    """Whether pixel (x, y) lies in a pill of that size (round ends)."""
    r = height / 2
    cx = min(max(x + 0.5, r), width - r)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - r) ** 2 <= r * r


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    png(os.path.join(here, "switch_mask.png"), 36, 16,
        lambda x, y: (255, 255, 255, 255) if pill(36, 16, x, y) else (0, 0, 0, 0))
    png(os.path.join(here, "switch_on.png"), 56, 16, lambda x, y: (250, 160, 50, 255))
    png(os.path.join(here, "switch_off.png"), 56, 16, lambda x, y: (110, 116, 130, 255))

    def thumb(x, y):
        d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
        if d <= 6.5:
            return (245, 240, 225, 255)
        if d <= 7.8:
            return (40, 50, 80, 255)
        return (0, 0, 0, 0)

    png(os.path.join(here, "switch_thumb.png"), 16, 16, thumb)


if __name__ == "__main__":
    main()
