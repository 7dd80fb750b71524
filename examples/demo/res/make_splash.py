#!/usr/bin/env python3
"""Draws the demo's launch picture: a 160 x 80 RGB PNG, a dark band that
lightens towards its middle with the word "CAIRN" in 5 x 7 pixel glyphs
drawn at four times the size. The shell looks for "splash.png" at the
bundle's root, so it is written there, one folder up; the shell draws it at
the screen's width over the first frames until src/main.lua takes it down.

    python3 make_splash.py        # writes ../splash.png
"""
import os

from make_model import png

WIDTH, HEIGHT, SCALE = 160, 80, 4
GLYPHS = {
    "C": [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
}
WORD = "CAIRN"
ADVANCE = 6 * SCALE
LEFT = (WIDTH - (len(WORD) * ADVANCE - SCALE)) // 2
TOP = (HEIGHT - 7 * SCALE) // 2


def ink(x, y):
    """Whether pixel (x, y) is on a letter's strokes."""
    if x < LEFT or y < TOP:
        return False
    letter, gx = divmod((x - LEFT) // SCALE, 6)
    gy = (y - TOP) // SCALE
    if letter >= len(WORD) or gx >= 5 or gy >= 7:
        return False
    return GLYPHS[WORD[letter]][gy][gx] == "#"


def pixel(x, y):
    if ink(x, y):
        return (250, 230, 170)
    light = 1.0 - abs(y - HEIGHT / 2) / (HEIGHT / 2)
    return (int(16 + 24 * light), int(24 + 40 * light), int(48 + 72 * light))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, os.pardir, "splash.png"), "wb") as f:
        f.write(png(WIDTH, HEIGHT, 3, pixel))
