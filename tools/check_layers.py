#!/usr/bin/env python3
"""Fails when a bottom-layer folder includes a header from a layer above it.

engine/base/ includes only itself; engine/platform/os/ includes base/ and
itself. Everything above may include anything below it.
"""
import os
import re
import sys

ALLOWED = {
    "base": ("base/",),
    "platform/os": ("base/", "platform/os/"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main(root):
    engine = os.path.join(root, "engine")
    bad = []
    for folder, allowed in ALLOWED.items():
        base = os.path.join(engine, folder)
        for name in sorted(os.listdir(base)):
            path = os.path.join(base, name)
            if not os.path.isfile(path):
                continue
            with open(path, encoding="utf-8") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    # Headers beside the file (GLFunctions.inc) are fine.
                    if "/" not in inc or inc.startswith(allowed):
                        continue
                    bad.append(f"engine/{folder}/{name}:{n}: includes \"{inc}\", above engine/{folder}/")
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
