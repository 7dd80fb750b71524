/*
 * Turns a few boxes and quads into a serialised tile cache entirely in memory. buildTileCacheFile
 * gets its triangles from sceneGeometry, runs them through the Recast stages once per tile, and
 * collects the compressed layers before writing anything, because the layer count precedes them in
 * the output. A Recast or Detour failure yields an empty string, so callers have to check for
 * that. geometryFile is a constant and does not follow Options. Nothing is shared between calls.
 */
#pragma once
// Builds the navigation files the navmesh tests, benches and fuzz seeds use,
// at run time, from a small geometry: a 20 × 20 floor cut in two by a wall
// (x from 9.5 to 10.5, the whole depth), so the halves meet only through
// the off-mesh connection of the geometry file, from (8, 0, 10) to
// (12, 0, 10). Recast voxelises the floor into 3 × 3 tiles of 7.2 units;
// each tile layer is compressed with the engine's codec
// (dtBuildTileCacheLayer over FastLZCompressor) into a "TEST" v1 file.
//
// Header-only: the test, bench and fuzz programs include it directly.
#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "navmesh/NavMeshUtils.h"

namespace navmeshfixture {

// Triangle soup in the flat layout Recast takes: three floats per vertex, three vertex indices per
// triangle. Faces never share vertices, so each one can be appended without looking at the others.
struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;

    // Indices are offset by the vertices already present. The edges (x0,z0)→(x0,z1) and
    // (x0,z0)→(x1,z1) have a cross product with positive y when x1 > x0 and z1 > z0; swapped
    // corners would flip the face and make it unwalkable.
    void quad(float x0, float z0, float x1, float z1, float y) {
        const int b = static_cast<int>(verts.size() / 3);
        const float v[] = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
        verts.insert(verts.end(), v, v + 12);
        // Wound so that the triangle normal Recast computes points up.
        const int t[] = {b, b + 1, b + 2, b, b + 2, b + 3};
        tris.insert(tris.end(), t, t + 6);
    }
    // Adds a top and four sides, with no underside: 20 vertices and 10 triangles. The sides are
    // vertical, so the slope test never marks them walkable.
    void wallBox(float x0, float z0, float x1, float z1, float y0, float y1) {
        quad(x0, z0, x1, z1, y1);
        const float c[4][2] = {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}};
        for (int i = 0; i < 4; ++i) {
            const float* a = c[i];
            // The modulo joins the last corner back to the first, closing the ring of sides.
            const float* e = c[(i + 1) % 4];
            const int b = static_cast<int>(verts.size() / 3);
            const float v[] = {a[0], y0, a[1], a[0], y1, a[1], e[0], y1, e[1], e[0], y0, e[1]};
            verts.insert(verts.end(), v, v + 12);
            const int t[] = {b, b + 1, b + 2, b, b + 2, b + 3};
            tris.insert(tris.end(), t, t + 6);
        }
    }
};

// Sizes are in world units except tileSize, which counts cells: 24 cells of 0.3 give a 7.2 unit
// tile.
struct Options {
    float worldSize = 20.0f;
    bool wall = true;
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 24;
    float agentHeight = 2.0f;
    float agentRadius = 0.6f;
    float agentClimb = 0.9f;
    int maxObstacles = 128;
};

// The wall's x range is fixed, so with a wall worldSize has to exceed 10.5 for the right half to
// have any width. The floor is left out beneath the wall.
inline Geometry sceneGeometry(const Options& o) {
    Geometry g;
    if (o.wall) {
        g.quad(0, 0, 9.5f, o.worldSize, 0);
        g.quad(10.5f, 0, o.worldSize, o.worldSize, 0);
        g.wallBox(9.5f, 0, 10.5f, o.worldSize, 0, 3);
    } else {
        g.quad(0, 0, o.worldSize, o.worldSize, 0);
    }
    return g;
}

// Copies the in-memory bytes as they are, so the output carries the host's byte order and struct
// layout.
inline void appendBytes(std::string& out, const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }

// The whole tile-cache file; empty when Recast or Detour fails.
inline std::string buildTileCacheFile(const Options& o = Options()) {
    const Geometry g = sceneGeometry(o);
    const int nverts = static_cast<int>(g.verts.size() / 3);
    const int ntris = static_cast<int>(g.tris.size() / 3);
    // The vertical bounds leave room below the floor at 0 and above the wall top at 3.
    const float bmin[3] = {0, -1, 0};
    const float bmax[3] = {o.worldSize, 4, o.worldSize};
    // Rounds to whole cells, then tiles round up: 20 / 0.3 gives 67 cells, and (67 + 23) / 24
    // gives 3 tiles per side.
    const int gridW = static_cast<int>((bmax[0] - bmin[0]) / o.cellSize + 0.5f);
    const int gridH = static_cast<int>((bmax[2] - bmin[2]) / o.cellSize + 0.5f);
    const int tilesX = (gridW + o.tileSize - 1) / o.tileSize;
    const int tilesY = (gridH + o.tileSize - 1) / o.tileSize;
    // Recast wants cells, not units. Height and radius round up and climb rounds down, so the
    // agent is never treated as smaller or more able than asked: 10, 2 and 4 cells by default.
    const int walkableHeight = static_cast<int>(o.agentHeight / o.cellHeight + 0.999f);
    const int walkableClimb = static_cast<int>(o.agentClimb / o.cellHeight);
    const int walkableRadius = static_cast<int>(o.agentRadius / o.cellSize + 0.999f);
    // Extra cells around each tile let erosion see the neighbouring geometry; without them, tile
    // seams would be eroded like real edges. The default is 2 + 3 = 5.
    const int border = walkableRadius + 3;
    const int layersPerTile = 4;

    dtTileCacheParams tcp;
    std::memset(&tcp, 0, sizeof tcp);
    std::memcpy(tcp.orig, bmin, sizeof bmin);
    tcp.cs = o.cellSize;
    tcp.ch = o.cellHeight;
    tcp.width = o.tileSize;
    tcp.height = o.tileSize;
    // Detour takes the agent sizes in world units, unlike the cell counts above.
    tcp.walkableHeight = o.agentHeight;
    tcp.walkableRadius = o.agentRadius;
    tcp.walkableClimb = o.agentClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = tilesX * tilesY * layersPerTile;
    tcp.maxObstacles = o.maxObstacles;

    dtNavMeshParams nmp;
    std::memset(&nmp, 0, sizeof nmp);
    std::memcpy(nmp.orig, bmin, sizeof bmin);
    nmp.tileWidth = o.tileSize * o.cellSize;
    nmp.tileHeight = o.tileSize * o.cellSize;
    // The default scene can produce at most 3 × 3 × 4 = 36 layers, which fits; this limit does not
    // grow with Options.
    nmp.maxTiles = 64;       // 6 tile bits
    nmp.maxPolys = 1 << 16;  // the remaining 16 (salt keeps 10)

    std::vector<std::string> tiles;
    cairn::FastLZCompressor comp;
    rcContext ctx(false);
    std::vector<unsigned char> areas(static_cast<size_t>(ntris));
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            const int w = o.tileSize + border * 2;
            // Bounds include the border on both sides. Tile 1 covers x from 7.2 to 14.4 but is
            // rasterised from 5.7 to 15.9.
            float tmin[3] = {bmin[0] + (tx * o.tileSize - border) * o.cellSize, bmin[1],
                             bmin[2] + (ty * o.tileSize - border) * o.cellSize};
            float tmax[3] = {bmin[0] + ((tx + 1) * o.tileSize + border) * o.cellSize, bmax[1],
                             bmin[2] + ((ty + 1) * o.tileSize + border) * o.cellSize};
            rcHeightfield* hf = rcAllocHeightfield();
            rcCompactHeightfield* chf = rcAllocCompactHeightfield();
            rcHeightfieldLayerSet* lset = rcAllocHeightfieldLayerSet();
            bool ok = hf && chf && lset && rcCreateHeightfield(&ctx, *hf, w, w, tmin, tmax, o.cellSize, o.cellHeight);
            if (ok) {
                // Recast only sets the areas of walkable triangles and leaves the rest untouched,
                // so they are cleared first.
                std::fill(areas.begin(), areas.end(), 0);
                rcMarkWalkableTriangles(&ctx, 45.0f, g.verts.data(), nverts, g.tris.data(), ntris, areas.data());
                ok = rcRasterizeTriangles(&ctx, g.verts.data(), nverts, g.tris.data(), areas.data(), ntris, *hf,
                                          walkableClimb);
            }
            if (ok) {
                // The filters work on the solid heightfield and must precede the compact one,
                // which keeps only spans still marked walkable.
                rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *hf);
                rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *hf);
                rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *hf);
                ok = rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *hf, *chf) &&
                     rcErodeWalkableArea(&ctx, walkableRadius, *chf) &&
                     rcBuildHeightfieldLayers(&ctx, *chf, border, walkableHeight, *lset);
            }
            // Layers past the fourth are dropped, keeping the total within tcp.maxTiles. A tile
            // without layers adds nothing.
            for (int i = 0; ok && i < lset->nlayers && i < layersPerTile; ++i) {
                const rcHeightfieldLayer& layer = lset->layers[i];
                dtTileCacheLayerHeader header;
                std::memset(&header, 0, sizeof header);
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = ty;
                header.tlayer = i;
                std::memcpy(header.bmin, layer.bmin, sizeof header.bmin);
                std::memcpy(header.bmax, layer.bmax, sizeof header.bmax);
                // These fields are one byte each, so tileSize must stay at or below 255.
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int size = 0;
                if (dtStatusFailed(
                        dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data, &size))) {
                    ok = false;
                    break;
                }
                tiles.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
                // Detour allocated the buffer, so its own free releases it once the bytes are
                // copied.
                dtFree(data);
            }
            // Released before the failure return, so both outcomes free this tile's Recast
            // objects.
            rcFreeHeightfieldLayerSet(lset);
            rcFreeCompactHeightfield(chf);
            rcFreeHeightField(hf);
            if (!ok) return std::string();
        }
    }

    std::string out;
    const uint32_t magic = 0x54534554;
    const int32_t version = 1;
    const int32_t count = static_cast<int32_t>(tiles.size());
    // Layout: magic, version, count, both parameter structs, then reference, size and data for
    // each layer.
    appendBytes(out, &magic, 4);
    appendBytes(out, &version, 4);
    appendBytes(out, &count, 4);
    appendBytes(out, &nmp, sizeof nmp);
    appendBytes(out, &tcp, sizeof tcp);
    for (size_t i = 0; i < tiles.size(); ++i) {
        // References start at 1 because Detour uses 0 for no tile.
        const uint32_t ref = static_cast<uint32_t>(i + 1);
        const int32_t size = static_cast<int32_t>(tiles[i].size());
        appendBytes(out, &ref, 4);
        appendBytes(out, &size, 4);
        out += tiles[i];
    }
    return out;
}

// The geometry file: the one connection over the wall, both ways, area 0,
// flags 1.
inline std::string geometryFile() { return "v 0 0 0\nc 8 0 10  12 0 10 0.5 1 0 1\n"; }

}  // namespace navmeshfixture
