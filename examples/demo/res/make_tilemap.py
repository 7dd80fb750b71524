#!/usr/bin/env python3
"""Writes the demo's background tile map: ground_tiles.png, four 32 x 32
tiles in a 128 x 32 RGBA PNG (two calm blues, a blue with a lighter
diagonal band and a dotted tile), and ground.tmx, a 10 x 18 orthogonal map
of them (320 x 576 points, the demo's portrait screen) in CSV, with a few
cells flipped so the band runs both ways.

    python3 make_tilemap.py        # writes ground_tiles.png and ground.tmx here
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 10, 18
FLIP_H = 0x80000000


def tile_pixel(tile, x, y):
    base = [(30, 70, 130), (36, 80, 144), (30, 70, 130), (34, 76, 138)][tile]
    if tile == 2 and abs(x - y) < 5:
        return (58, 110, 176, 255)
    if tile == 3 and x % 8 == 4 and y % 8 == 4:
        return (80, 130, 190, 255)
    if x == 0 or y == 0:
        return (base[0] - 6, base[1] - 8, base[2] - 10, 255)
    return base + (255,)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def cell(x, y):
    if (x + y) % 7 == 0:
        return 3 | (FLIP_H if y % 2 else 0)
    if (x * 3 + y * 5) % 11 == 0:
        return 4
    return 1 + (x + y) % 2


def main():
    with open(os.path.join(HERE, "ground_tiles.png"), "wb") as f:
        f.write(png(128, 32, lambda x, y: tile_pixel(x // 32, x % 32, y)))
    rows = [",".join(str(cell(x, y)) for x in range(W)) for y in range(H)]
    tmx = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<map version="1.0" orientation="orthogonal" width="%d" height="%d" tilewidth="32" tileheight="32">\n'
           ' <tileset firstgid="1" name="ground" tilewidth="32" tileheight="32">\n'
           '  <image source="ground_tiles.png" width="128" height="32"/>\n'
           ' </tileset>\n'
           ' <layer name="ground" width="%d" height="%d">\n'
           '  <data encoding="csv">\n%s\n</data>\n'
           ' </layer>\n'
           '</map>\n') % (W, H, W, H, ",\n".join(rows))
    with open(os.path.join(HERE, "ground.tmx"), "w") as f:
        f.write(tmx)


if __name__ == "__main__":
    main()
