#!/usr/bin/env python3
"""Writes res/navmesh.bin and res/navmesh.gset, the demo's navigation mesh.

The mesh is the navigation-mesh generator's open floor (20 x 20 units, no
wall, tiles of 7.2 units): the demo's agent walks round an obstacle that
the scene adds at run time, so the floor itself holds none. The geometry
file names no off-mesh connection.

The generator is C++ (Recast voxelises the floor, the engine's codec
compresses each tile layer), so this script builds it into a throw-away
program with the system compiler and runs it. Needs g++ and the Recast and
Detour development files; run from anywhere.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))

MAIN = r"""
#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "tools/navmesh_fixture/NavMeshFixture.h"

namespace cairn {
void logv(const char* format, va_list args) { std::vfprintf(stderr, format, args); std::fputc('\n', stderr); }
void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}
}  // namespace cairn

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    navmeshfixture::Options options;
    options.wall = false;
    const std::string bytes = navmeshfixture::buildTileCacheFile(options);
    if (bytes.empty()) return 1;
    std::ofstream out(argv[1], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
"""


def main():
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "make_navmesh.cpp")
        exe = os.path.join(tmp, "make_navmesh")
        with open(src, "w") as f:
            f.write(MAIN)
        subprocess.run(
            ["g++", "-std=c++17", "-O1", "-I", os.path.join(ROOT, "engine"), "-I", os.path.join(ROOT, "libs"),
             "-I", ROOT, "-iquote", os.path.join(ROOT, "engine"), "-I", "/usr/include/recastnavigation",
             src, os.path.join(ROOT, "engine", "navmesh", "NavMeshUtils.cpp"),
             os.path.join(ROOT, "libs", "fastlz", "FastLZ.cpp"),
             "-lDetourTileCache", "-lDetour", "-lRecast", "-o", exe],
            check=True)
        subprocess.run([exe, os.path.join(HERE, "navmesh.bin")], check=True)
    with open(os.path.join(HERE, "navmesh.gset"), "w") as f:
        f.write("v 0 0 0\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
