#!/usr/bin/env python3
"""Writes engine/kits/ui/UIEmbeddedImages.h: the scroll bar's half circle and
body and the page indicator's circle, as base64 text of grey-and-alpha PNG
files, so the widgets need no image file at run time.

Standard library only. Run from the repository root:
    python3 tools/make_ui_images.py
"""
import base64
import os
import struct
import sys
import zlib

SUPERSAMPLE = 8


def png(width, height, rows):
    """rows: list of lists of (grey, alpha) pairs, top row first."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 4, 0, 0, 0)  # 8-bit grey + alpha
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def coverage(px, py, cx, cy, r):
    """Fraction of pixel (px, py) inside the disc, by supersampling."""
    inside = 0
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            x = px + (sx + 0.5) / SUPERSAMPLE
            y = py + (sy + 0.5) / SUPERSAMPLE
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                inside += 1
    return inside / (SUPERSAMPLE * SUPERSAMPLE)


def disc_rows(width, height, cx, cy, r):
    return [[(255, round(255 * coverage(x, y, cx, cy, r))) for x in range(width)] for y in range(height)]


def images():
    # The upper half of a 12-pixel disc: its centre sits on the bottom edge.
    half = png(12, 6, disc_rows(12, 6, 6.0, 6.0, 6.0))
    body = png(12, 1, [[(255, 255)] * 12])
    circle = png(32, 32, disc_rows(32, 32, 16.0, 16.0, 16.0))
    return [("kHalfCircleImage", half), ("kBodyImage", body), ("kCircleImage", circle)]


def main(root):
    out = os.path.join(root, "engine", "kits", "ui", "UIEmbeddedImages.h")
    lines = [
        "#pragma once",
        "// Made by tools/make_ui_images.py; do not edit. Grey-and-alpha PNG files as",
        "// base64 text: the scroll bar's cap (12 x 6, the upper half of a disc) and",
        "// body (12 x 1, opaque), and the page indicator's dot (32 x 32 disc).",
        "",
        "namespace cairn {",
        "namespace ui {",
        "namespace embedded {",
        "",
    ]
    for name, data in images():
        text = base64.b64encode(data).decode("ascii")
        lines.append(f"inline constexpr const char* {name} =")
        for i in range(0, len(text), 96):
            lines.append(f'    "{text[i:i + 96]}"')
        lines[-1] += ";"
    lines += ["", "}  // namespace embedded", "}  // namespace ui", "}  // namespace cairn", ""]
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
