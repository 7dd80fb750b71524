#!/usr/bin/env python3
"""Writes the demo's armature: a two-bone swinging figure in the editor's
JSON form (armature.ExportJson: armature "swinger", movement "swing" that
loops over 40 frames) and its own sprite sheet (armature.png with the
property list armature.plist, format 2) of two frames, "swinger_body.png"
(a rounded bar) and "swinger_head.png" (a disc).

    python3 make_armature.py     # writes the three files here
"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BODY = (16, 48, (235, 120, 70))
HEAD = (24, 24, (250, 225, 120))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside_bar(x, y, w, h):
    r = w / 2
    cx = w / 2
    cy = min(max(y + 0.5, r), h - r)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r


def inside_disc(x, y, w, h):
    r = w / 2
    return (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r


def sheet(body=BODY, head=HEAD, inside_body=inside_bar):
    """A two-frame sheet: the body (drawn where `inside_body` says) beside
    the head disc, each in its own colour."""
    width = body[0] + head[0]
    height = max(body[1], head[1])
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x < body[0]:
                on = y < body[1] and inside_body(x, y, body[0], body[1])
                colour = body[2]
            else:
                on = y < head[1] and inside_disc(x - body[0], y, head[0], head[1])
                colour = head[2]
            row += list(colour) + [255] if on else [0, 0, 0, 0]
        rows.append(row)
    return png(width, height, rows)


def frame(name, x, w, h):
    return f"""        <key>{name}</key>
        <dict>
            <key>frame</key><string>{{{{{x},0}},{{{w},{h}}}}}</string>
            <key>offset</key><string>{{0,0}}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{{{w},{h}}}</string>
        </dict>
"""


def plist(body=BODY, head=HEAD, prefix="swinger", texture="armature.png"):
    width = body[0] + head[0]
    height = max(body[1], head[1])
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
{frame(prefix + "_body.png", 0, body[0], body[1])}{frame(prefix + "_head.png", body[0], head[0], head[1])}    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>size</key><string>{{{width},{height}}}</string>
        <key>textureFileName</key><string>{texture}</string>
    </dict>
</dict>
</plist>
"""


def figure(name, prefix, texture, body, head, body_skin_y, head_y, movement):
    """A two-bone figure: bone "body" showing `prefix`_body.png and bone
    "head" above it showing `prefix`_head.png, with one movement."""
    bones = [
        {"name": "body", "parent": "", "x": 0, "y": 0, "z": 0,
         "display_data": [{"name": prefix + "_body.png", "displayType": 0,
                           "skin_data": [{"x": 0, "y": body_skin_y, "kX": 0, "kY": 0}]}]},
        {"name": "head", "parent": "body", "x": 0, "y": head_y, "z": 1,
         "display_data": [{"name": prefix + "_head.png", "displayType": 0,
                           "skin_data": [{"x": 0, "y": 0, "kX": 0, "kY": 0}]}]},
    ]
    return {
        "content_scale": 1,
        "armature_data": [{"strVersion": "1.6", "version": 1.6, "name": name, "bone_data": bones}],
        "animation_data": [{"name": name, "mov_data": [movement]}],
        "texture_data": [
            {"name": prefix + "_body", "width": body[0], "height": body[1], "pX": 0.5, "pY": 0.5},
            {"name": prefix + "_head", "width": head[0], "height": head[1], "pX": 0.5, "pY": 0.5},
        ],
        "config_file_path": [texture],
    }


def armature():
    swing = {
        "name": "swing", "dr": 40, "to": 0, "drTW": 40, "lp": True, "twE": 0,
        "mov_bone_data": [
            {"name": "body", "dl": 0, "frame_data": [
                {"dI": 0, "fi": 0, "dr": 20, "kX": -0.2, "kY": 0.2},
                {"dI": 0, "fi": 20, "dr": 20, "kX": 0.2, "kY": -0.2},
                {"dI": 0, "fi": 40, "dr": 0, "kX": -0.2, "kY": 0.2},
            ]},
            {"name": "head", "dl": 0, "frame_data": [
                {"dI": 0, "fi": 0, "dr": 20, "cX": 1, "cY": 1},
                {"dI": 0, "fi": 20, "dr": 20, "cX": 1.3, "cY": 1.3},
                {"dI": 0, "fi": 40, "dr": 0, "cX": 1, "cY": 1},
            ]},
        ],
    }
    return figure("swinger", "swinger", "armature.png", BODY, HEAD, 24, 56, swing)


def main():
    with open(os.path.join(HERE, "armature.png"), "wb") as f:
        f.write(sheet())
    with open(os.path.join(HERE, "armature.plist"), "w") as f:
        f.write(plist())
    with open(os.path.join(HERE, "armature.ExportJson"), "w") as f:
        json.dump(armature(), f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
