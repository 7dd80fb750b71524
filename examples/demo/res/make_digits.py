#!/usr/bin/env python3
"""Draws the demo's digit strip: ten 16 x 24 cells, "0" to "9" left to
right, in a 160 x 24 RGBA PNG. Each digit is a 5 x 7 pixel glyph drawn at
three times the size, white with a dark edge, on transparent ground; the
frame counter reads it as a character map from "0".

    python3 make_digits.py        # writes digits.png here
"""
import os
import struct
import zlib

CELL_W, CELL_H, SCALE = 16, 24, 3
DIGITS = [
    [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
    ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    ["#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "],
    ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
    ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
    ["  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "],
    ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
    [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
    [" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "],
]


def ink(digit, x, y):
    """Whether pixel (x, y) of a cell is on the digit's strokes."""
    gx, gy = (x - 1) // SCALE, (y - 1) // SCALE
    if x < 1 or y < 1 or gx >= 5 or gy >= 7:
        return False
    return DIGITS[digit][gy][gx] == "#"


def pixel(x, y):
    digit, cx = divmod(x, CELL_W)
    if ink(digit, cx, y):
        return (255, 255, 255, 255)
    near = any(ink(digit, cx + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    return (20, 30, 60, 255) if near else (0, 0, 0, 0)


def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "digits.png"), "wb") as f:
        f.write(png(CELL_W * 10, CELL_H))
