#!/usr/bin/env python3
"""Draws the demo's sprite sheet: 32 x 32 frames side by side in one RGBA
PNG (a disc, a square, a triangle and a ring, each in its own colour, on
transparent ground, then the images of the UI panel: a button and its
pressed face, a slider track, a bar fill and a knob, all nine-sliceable with
10-pixel corners), and the property list (format 2) that names them
"disc.png", "square.png", "triangle.png", "ring.png", "button.png",
"button_down.png", "track.png", "fill.png" and "knob.png".

    python3 make_sheet.py        # writes sheet.png and sheet.plist here
"""
import os
import struct
import zlib

SIZE = 32
FRAMES = [
    ("disc.png", (240, 200, 60)),
    ("square.png", (80, 200, 120)),
    ("triangle.png", (230, 90, 80)),
    ("ring.png", (150, 120, 230)),
    ("button.png", (70, 120, 200)),
    ("button_down.png", (40, 80, 150)),
    ("track.png", (30, 40, 70)),
    ("fill.png", (250, 170, 60)),
    ("knob.png", (245, 245, 235)),
]

# The rounded-rectangle faces: (corner radius, border colour or None).
FACES = {
    "button.png": (10, (230, 240, 255)),
    "button_down.png": (10, (200, 215, 240)),
    "track.png": (10, (90, 110, 160)),
    "fill.png": (10, None),
}


def inside_rounded(x, y, radius):
    """Whether pixel (x, y) lies in a 32 x 32 square with rounded corners."""
    cx = min(max(x + 0.5, radius), SIZE - radius)
    cy = min(max(y + 0.5, radius), SIZE - radius)
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    return dx * dx + dy * dy <= radius * radius


def colour_at(shape, colour, x, y):
    """The RGBA bytes of pixel (x, y) of a frame."""
    if shape in FACES:
        radius, border = FACES[shape]
        if not inside_rounded(x, y, radius):
            return b"\x00\x00\x00\x00"
        # A 2-pixel border: where a pixel two steps away leaves the face.
        near = [(x + 2, y), (x - 2, y), (x, y + 2), (x, y - 2)]
        if border and not all(0 <= a < SIZE and 0 <= b < SIZE and inside_rounded(a, b, radius) for a, b in near):
            return bytes(border) + b"\xff"
        return bytes(colour) + b"\xff"
    if shape == "knob.png":
        cx, cy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
        r2 = cx * cx + cy * cy
        if r2 > 11 * 11:
            return b"\x00\x00\x00\x00"
        return bytes(colour if r2 <= 9 * 9 else (120, 130, 160)) + b"\xff"
    return bytes(colour) + b"\xff" if inside(shape, x, y) else b"\x00\x00\x00\x00"


def inside(shape, x, y):
    """Whether the centre of pixel (x, y) of a frame lies in the shape."""
    cx, cy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
    r2 = cx * cx + cy * cy
    if shape == "disc.png":
        return r2 <= 14 * 14
    if shape == "square.png":
        return abs(cx) <= 12 and abs(cy) <= 12
    if shape == "triangle.png":
        # Apex at the top (rows run downwards in the image).
        top, bottom = -13, 13
        if cy < top or cy > bottom:
            return False
        half = (cy - top) / (bottom - top) * 14
        return abs(cx) <= half
    return 9 * 9 <= r2 <= 14 * 14


def pixels():
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for name, colour in FRAMES:
            for x in range(SIZE):
                row += colour_at(name, colour, x, y)
        rows.append(bytes(row))
    return b"".join(rows)


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def plist():
    entries = []
    for i, (name, _) in enumerate(FRAMES):
        entries.append(
            f"""        <key>{name}</key>
        <dict>
            <key>frame</key><string>{{{{{i * SIZE},0}},{{{SIZE},{SIZE}}}}}</string>
            <key>offset</key><string>{{0,0}}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{{{0,0}},{{{SIZE},{SIZE}}}}}</string>
            <key>sourceSize</key><string>{{{SIZE},{SIZE}}}</string>
        </dict>""")
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
{chr(10).join(entries)}
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>size</key><string>{{{SIZE * len(FRAMES)},{SIZE}}}</string>
        <key>textureFileName</key><string>sheet.png</string>
    </dict>
</dict>
</plist>
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "sheet.png"), "wb") as f:
        f.write(png(SIZE * len(FRAMES), SIZE, pixels()))
    with open(os.path.join(here, "sheet.plist"), "w", encoding="utf-8") as f:
        f.write(plist())


if __name__ == "__main__":
    main()
