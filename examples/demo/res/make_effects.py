#!/usr/bin/env python3
"""Writes res/effects/, the demo's 3D particle effect:

  effects/textures/glints.png    a 2 x 2 atlas of soft glints, warm white,
                                 gold, rose and sky blue
  effects/textures/trail.png     white, fading out towards both long edges
  effects/materials/glints.material
                                 "demo_glints" and "demo_trail", both added
                                 on top of what is behind them
  effects/scripts/glints.pu      "demo_glints": a fountain of billboards from
                                 a point emitter whose cells cycle through
                                 the atlas, and a few particles drawing
                                 ribbon trails

Sizes and speeds are in the units of the demo's 3D corner (its ground is
about ten across). Every random draw of the effect comes from the C
library's rand(), so the headless frames repeat from run to run. Run:
python3 examples/demo/res/make_effects.py (stdlib only)
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(relative, data):
    path = os.path.join(HERE, "effects", relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def png(width, height, pixel):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


GLINT_COLOURS = [(255, 250, 235), (255, 200, 60), (255, 110, 160), (110, 190, 255)]
CELL = 32


def glint_pixel(x, y):
    """A round glow with a four-pointed cross, one colour per cell."""
    r, g, b = GLINT_COLOURS[(y // CELL) * 2 + x // CELL]
    c = (CELL - 1) / 2
    dx, dy = x % CELL - c, y % CELL - c
    d = math.hypot(dx, dy) / c
    glow = max(0.0, 1.0 - d) ** 2
    cross = max(0.0, 1.0 - min(abs(dx), abs(dy)) / 1.5) * max(0.0, 1.0 - d)
    a = min(1.0, glow + cross)
    return (r, g, b, int(round(255 * a)))


def trail_pixel(x, y):
    edge = min(x, 15 - x)
    return (255, 255, 255, min(255, edge * 40))


def material(name, texture):
    return ("material %s\n{\n    technique\n    {\n        pass\n        {\n"
            "            scene_blend add\n            depth_write off\n"
            "            texture_unit\n            {\n                texture %s\n            }\n"
            "        }\n    }\n}\n\n" % (name, texture))


SCRIPT = """system demo_glints
{
    technique glints
    {
        visual_particle_quota 60
        material demo_glints
        default_particle_width 1.3
        default_particle_height 1.3
        renderer Billboard
        {
            texture_coords_rows 2
            texture_coords_columns 2
        }
        emitter Point fountain
        {
            emission_rate 24
            time_to_live 1.7
            velocity 5.5
            direction 0 1 0
            angle 35
        }
        affector LinearForce fall
        {
            force_vector 0 -3.5 0
        }
        affector TextureAnimator cycle
        {
            texture_coords_start 0
            texture_coords_end 3
            texture_animation_type loop
            time_step 0.15
            texture_start_random false
        }
    }
    technique trails
    {
        visual_particle_quota 5
        material demo_trail
        renderer RibbonTrail
        {
            max_elements 16
            ribbontrail_length 3
            ribbontrail_width 0.45
            random_initial_colour false
            initial_colour 1 0.9 0.6 1
            colour_change 1 1 1 0
        }
        emitter Point comets
        {
            emission_rate 3
            time_to_live 1.4
            velocity 9
            direction 0 1 0
            angle 30
        }
        affector LinearForce fall
        {
            force_vector 0 -8 0
        }
    }
}
"""


def main():
    write("textures/glints.png", png(2 * CELL, 2 * CELL, glint_pixel))
    write("textures/trail.png", png(16, 16, trail_pixel))
    write("materials/glints.material", material("demo_glints", "glints.png") + material("demo_trail", "trail.png"))
    write("scripts/glints.pu", SCRIPT)


if __name__ == "__main__":
    main()
