// The mesh of an image's visible part: the alpha of the input's pixels,
// saved as the PNG a game would ship, then traced, simplified, widened and
// triangulated from that file as a sprite made with a polygon does.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "image/Image.h"
#include "scene2d/AutoPolygon.h"

using namespace cairn;

// Bytes 0-1: the width less one (10 bits); bit 2 of byte 1: trace the
// lower left quarter only; byte 2: the alpha threshold; byte 3: the
// simplification's epsilon. The rest: one alpha byte a pixel, row by row.
CAIRN_FUZZ_TARGET(auto_polygon) {
    fuzz::setUpEngine();
    if (size < 5) return;
    const int width = 1 + (data[0] | ((data[1] & 3) << 8));
    const bool quarter = (data[1] & 4) != 0;
    const float threshold = data[2] / 255.0f;
    const float epsilon = 0.25f + data[3] / 16.0f;
    const size_t pixels = size - 4;
    const int height = static_cast<int>(pixels / static_cast<size_t>(width));
    if (height == 0) return;
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) rgba[i * 4 + 3] = data[4 + i];
    const std::string path = fuzz::scratchDir() + "polygon.png";
    {
        Image image;
        if (!image.initWithRawData(rgba.data(), static_cast<int64_t>(rgba.size()), width, height, 8) ||
            !image.saveToFile(path, false))
            return;
    }
    const Rect rect = quarter ? Rect(0, 0, width / 2.0f, height / 2.0f) : Rect::ZERO;
    PolygonInfo info = AutoPolygon::generatePolygon(path, rect, epsilon, threshold);
    // Every index names a vertex of the mesh, and the texture coordinates
    // stay on the image.
    const TrianglesCommand::Triangles& t = info.triangles;
    if (t.indexCount % 3 != 0) __builtin_trap();
    if (t.vertCount > 65536) __builtin_trap();
    for (int i = 0; i < t.indexCount; ++i)
        if (t.indices[i] >= t.vertCount) __builtin_trap();
    for (int i = 0; i < t.vertCount; ++i) {
        const Tex2F& uv = t.verts[i].texCoords;
        if (!(uv.u >= -0.001f && uv.u <= 1.001f && uv.v >= -0.001f && uv.v <= 1.001f)) __builtin_trap();
    }
}
