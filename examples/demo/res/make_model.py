#!/usr/bin/env python3
"""Writes the demo's 3D corner assets: a small skinned totem (totem.c3t: a
trunk box on bone "trunk" and a head box on bone "head", with clip "sway"
that bends the head and bobs the trunk over two seconds), its texture
(totem.png, bands of colour), the terrain's height map (hills.png, 33 x 33
grey) and its detail texture (grass.png), the billboard's image (star.png)
and the comet's ribbon (comet.png).

    python3 make_model.py     # writes the files here
"""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def out(name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(HERE, name), mode) as f:
        f.write(data)


def png(width, height, channels, pixel):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    colour_type = {1: 0, 3: 2, 4: 6}[channels]
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def translate(x, y, z):
    return [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, x, y, z, 1.0]


# One box of flat faces: 4 vertices a face (position, normal, texture
# coordinate, blend weights and indices), all on one bone.
FACES = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 1, 0), (0, 0, -1)),
         ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (0, 0, -1), (1, 0, 0)),
         ((0, 0, 1), (0, 1, 0), (-1, 0, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]


def box(centre, half, bone, v0, band):
    vertices, indices = [], []
    for n, up, side in FACES:
        base = len(vertices) // 16
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [centre[i] + half[i] * (n[i] + su * side[i] + sv * up[i]) for i in range(3)]
            uv = [(su + 1) / 2, band + (sv + 1) / 8]
            vertices += p + list(n) + uv + [1.0, 0, 0, 0] + [float(bone), 0, 0, 0]
        # Counter-clockwise seen from outside: (side, up) turns towards n.
        a, b, c, d = (v0 + base + k for k in range(4))
        cross = [side[1] * up[2] - side[2] * up[1], side[2] * up[0] - side[0] * up[2],
                 side[0] * up[1] - side[1] * up[0]]
        if sum(cross[i] * n[i] for i in range(3)) > 0:
            indices += [a, b, c, a, c, d]
        else:
            indices += [a, c, b, a, d, c]
    return vertices, indices


def totem():
    trunk_v, trunk_i = box((0, 0.6, 0), (0.35, 0.6, 0.35), 0, 0, 0.0)
    head_v, head_i = box((0, 1.65, 0), (0.5, 0.45, 0.5), 1, len(trunk_v) // 16, 0.5)
    attributes = [(3, "VERTEX_ATTRIB_POSITION"), (3, "VERTEX_ATTRIB_NORMAL"), (2, "VERTEX_ATTRIB_TEX_COORD"),
                  (4, "VERTEX_ATTRIB_BLEND_WEIGHT"), (4, "VERTEX_ATTRIB_BLEND_INDEX")]
    sway = []
    for k in range(5):
        t = k / 4
        angle = 0.35 * math.sin(t * 2 * math.pi)
        sway.append({"keytime": t, "rotation": [0, 0, math.sin(angle / 2), math.cos(angle / 2)],
                     "translation": [0, 1.2, 0], "scale": [1, 1, 1]})
    bob = [{"keytime": k / 4, "translation": [0, 0.08 * abs(math.sin(k / 4 * 2 * math.pi)), 0],
            "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]} for k in range(5)]
    return {
        "version": "0.9",
        "meshes": [{
            "attributes": [{"size": s, "type": "GL_FLOAT", "attribute": a} for s, a in attributes],
            "vertices": trunk_v + head_v,
            "aabb": [-0.5, 0, -0.5, 0.5, 2.1, 0.5],
            "parts": [{"id": "totem_part", "type": "TRIANGLES", "indices": trunk_i + head_i,
                       "aabb": [-0.5, 0, -0.5, 0.5, 2.1, 0.5]}],
        }],
        "materials": [{"id": "totem_mat", "textures": [
            {"id": "bands", "filename": "totem.png", "type": "DIFFUSE", "wrapModeU": "CLAMP", "wrapModeV": "CLAMP"}]}],
        "nodes": [
            {"id": "trunk", "skeleton": True, "transform": translate(0, 0, 0),
             "children": [{"id": "head", "skeleton": True, "transform": translate(0, 1.2, 0)}]},
            {"id": "totem", "skeleton": False, "transform": translate(0, 0, 0),
             "parts": [{"meshpartid": "totem_part", "materialid": "totem_mat",
                        "bones": [{"node": "trunk", "transform": translate(0, 0, 0)},
                                  {"node": "head", "transform": translate(0, -1.2, 0)}]}]},
        ],
        "animations": [{"id": "sway", "length": 2.0, "bones": [
            {"boneId": "trunk", "keyframes": bob}, {"boneId": "head", "keyframes": sway}]}],
    }


BANDS = [(90, 170, 220), (250, 225, 120), (200, 90, 60), (235, 120, 70)]


def main():
    out("totem.c3t", json.dumps(totem(), indent=1))
    out("totem.png", png(8, 8, 3, lambda x, y: BANDS[y // 2]))
    # Two soft hills and a hollow, 33 samples a side.
    def height(x, y):
        h = 90 + 70 * math.exp(-((x - 10) ** 2 + (y - 12) ** 2) / 40.0) \
            + 50 * math.exp(-((x - 24) ** 2 + (y - 22) ** 2) / 30.0) \
            - 40 * math.exp(-((x - 22) ** 2 + (y - 8) ** 2) / 20.0)
        return [max(0, min(255, int(round(h))))]
    out("hills.png", png(33, 33, 1, height))
    out("grass.png", png(16, 16, 3, lambda x, y: (70, 150, 60) if (x // 4 + y // 4) % 2 else (95, 175, 75)))
    # A four-pointed star, soft at the edges.
    def star(x, y):
        dx, dy = abs(x - 7.5) / 7.5, abs(y - 7.5) / 7.5
        inside = dx * dy * 6 + max(dx, dy) < 1.0
        return (255, 240, 150, 255) if inside else (255, 240, 150, 0)
    out("star.png", png(16, 16, 4, star))
    # The comet's ribbon: white, across its width (the rows) opaque in the
    # middle and soft at the edges; the streak fades it along its length.
    out("comet.png", png(4, 8, 4, lambda x, y: (255, 255, 255, (40, 120, 220, 255, 255, 220, 120, 40)[y])))


if __name__ == "__main__":
    main()
