#!/usr/bin/env python3
"""Writes res/sparks.plist, the demo's particle emitter: a radius-mode swirl
of small star sparks whose 16 x 16 image is embedded in the list itself
(gzip, then base64), as particle editors store it.

Run: python3 examples/demo/res/make_particles.py (stdlib only)
"""
import base64
import gzip
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def star(size=16):
    rows = bytearray()
    c = (size - 1) / 2
    for y in range(size):
        rows.append(0)
        for x in range(size):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy) / c
            # Four soft rays over a round glow.
            rays = max(0.0, 1 - abs(dx) / 1.5) * max(0.0, 1 - r) + max(0.0, 1 - abs(dy) / 1.5) * max(0.0, 1 - r)
            glow = max(0.0, 1 - r) ** 2
            a = min(255, int(255 * min(1.0, rays + glow)))
            rows += bytes((255, 255, 255, a))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def value(v):
    if isinstance(v, int):
        return "<integer>%d</integer>" % v
    if isinstance(v, float):
        return "<real>%r</real>" % v
    return "<string>%s</string>" % v


ENTRIES = [
    ("configName", "demo sparks"), ("maxParticles", 90), ("duration", -1.0),
    ("emitterType", 1), ("maxRadius", 46), ("maxRadiusVariance", 6.0), ("minRadius", 4),
    ("minRadiusVariance", 2.0), ("rotatePerSecond", 120), ("rotatePerSecondVariance", 20.0),
    ("angle", 90.0), ("angleVariance", 180.0),
    ("particleLifespan", 1.5), ("particleLifespanVariance", 0.3),
    ("startParticleSize", 14.0), ("startParticleSizeVariance", 4.0),
    ("finishParticleSize", 4.0), ("finishParticleSizeVariance", 1.0),
    ("rotationStart", 0.0), ("rotationStartVariance", 0.0), ("rotationEnd", 180.0), ("rotationEndVariance", 30.0),
    ("startColorRed", 0.6), ("startColorGreen", 0.9), ("startColorBlue", 1.0), ("startColorAlpha", 1.0),
    ("startColorVarianceRed", 0.1), ("startColorVarianceGreen", 0.1), ("startColorVarianceBlue", 0.0),
    ("startColorVarianceAlpha", 0.0),
    ("finishColorRed", 0.9), ("finishColorGreen", 0.3), ("finishColorBlue", 1.0), ("finishColorAlpha", 0.0),
    ("finishColorVarianceRed", 0.0), ("finishColorVarianceGreen", 0.0), ("finishColorVarianceBlue", 0.0),
    ("finishColorVarianceAlpha", 0.0),
    ("sourcePositionx", 0.0), ("sourcePositiony", 0.0),
    ("sourcePositionVariancex", 0.0), ("sourcePositionVariancey", 0.0),
    ("blendFuncSource", 770.0), ("blendFuncDestination", 1),
    ("textureFileName", "spark.png"),
]


def main():
    data = base64.b64encode(gzip.compress(star(), mtime=0)).decode()
    body = "".join("<key>%s</key>%s\n" % (k, value(v)) for k, v in ENTRIES)
    body += "<key>textureImageData</key><string>%s</string>\n" % data
    text = '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>\n%s</dict></plist>\n' % body
    with open(os.path.join(HERE, "sparks.plist"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
