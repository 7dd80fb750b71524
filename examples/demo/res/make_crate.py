#!/usr/bin/env python3
"""Writes the demo's crate for the 3D physics corner: a unit cube of flat
faces (crate.c3t, no skin) and its texture (crate.png, light planks with a
dark rim, so that a tint shows on it).

    python3 make_crate.py     # writes the files here
"""
import json

from make_model import FACES, out, png


def cube():
    vertices, indices = [], []
    for n, up, side in FACES:
        base = len(vertices) // 8
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [0.5 * (n[i] + su * side[i] + sv * up[i]) for i in range(3)]
            vertices += p + list(n) + [(su + 1) / 2, (sv + 1) / 2]
        a, b, c, d = (base + k for k in range(4))
        cross = [side[1] * up[2] - side[2] * up[1], side[2] * up[0] - side[0] * up[2],
                 side[0] * up[1] - side[1] * up[0]]
        if sum(cross[i] * n[i] for i in range(3)) > 0:
            indices += [a, b, c, a, c, d]
        else:
            indices += [a, c, b, a, d, c]
    attributes = [(3, "VERTEX_ATTRIB_POSITION"), (3, "VERTEX_ATTRIB_NORMAL"), (2, "VERTEX_ATTRIB_TEX_COORD")]
    aabb = [-0.5, -0.5, -0.5, 0.5, 0.5, 0.5]
    return {
        "version": "0.9",
        "meshes": [{
            "attributes": [{"size": s, "type": "GL_FLOAT", "attribute": a} for s, a in attributes],
            "vertices": vertices,
            "aabb": aabb,
            "parts": [{"id": "crate_part", "type": "TRIANGLES", "indices": indices, "aabb": aabb}],
        }],
        "materials": [{"id": "crate_mat", "textures": [
            {"id": "planks", "filename": "crate.png", "type": "DIFFUSE", "wrapModeU": "CLAMP", "wrapModeV": "CLAMP"}]}],
        "nodes": [{"id": "crate", "skeleton": False, "transform": [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0],
                   "parts": [{"meshpartid": "crate_part", "materialid": "crate_mat"}]}],
    }


def main():
    out("crate.c3t", json.dumps(cube(), indent=1))

    def plank(x, y):
        if x in (0, 7) or y in (0, 7):
            return (120, 90, 60)
        return (235, 225, 205) if y % 3 else (210, 198, 175)
    out("crate.png", png(8, 8, 3, plank))


if __name__ == "__main__":
    main()
