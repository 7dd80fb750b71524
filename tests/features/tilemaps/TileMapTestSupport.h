#pragma once
// Shared pieces of the tile-map tests: the fixture folder on the search
// path, maps written inline around one layer, and a GL scene fixture whose
// window is `surfaceWidth` x `surfaceHeight` points.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "files/FileUtils.h"
#include "renderer/TextureCache.h"
#include "tilemaps/TMXMapInfo.h"

namespace cairn {
namespace tiletest {

inline std::string fixtureDir() { return test::fixturePath("tilemaps"); }

// The colours of tiles.png, GID 1 first.
inline Color4B tileColour(int gid) {
    static const Color4B colours[] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},   {255, 255, 0, 255},
                                      {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 128, 0, 255}, {128, 0, 255, 255}};
    return colours[gid - 1];
}

// A map of one layer over tiles.png; `data` is the whole data element.
inline std::string mapXML(const std::string& data, int width = 4, int height = 4,
                          const std::string& orientation = "orthogonal", int tileW = 32, int tileH = 32,
                          const std::string& layerExtra = "",
                          const std::string& tileset = "tilewidth=\"32\" tileheight=\"32\"") {
    return "<map orientation=\"" + orientation + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" tilewidth=\"" + std::to_string(tileW) + "\" tileheight=\"" +
           std::to_string(tileH) + "\"><tileset firstgid=\"1\" name=\"flat\" " + tileset +
           "><image source=\"tiles.png\"/></tileset><layer name=\"ground\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\"" + layerExtra + ">" + data + "</layer></map>";
}

// Comma-separated cells for a data element of CSV encoding.
inline std::string csvData(const std::vector<uint32_t>& cells) {
    std::string text = "<data encoding=\"csv\">";
    for (size_t i = 0; i < cells.size(); ++i) text += (i ? "," : "") + std::to_string(cells[i]);
    return text + "</data>";
}

// The cells as a data element of base64 encoding and zlib compression.
inline std::string zlibData(const std::vector<uint32_t>& cells) {
    std::vector<unsigned char> raw(cells.size() * 4);
    for (size_t i = 0; i < cells.size(); ++i)
        for (int b = 0; b < 4; ++b)
            raw[i * 4 + static_cast<size_t>(b)] = static_cast<unsigned char>(cells[i] >> (8 * b));
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(length);
    compress(packed.data(), &length, raw.data(), static_cast<uLong>(raw.size()));
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text = "<data encoding=\"base64\" compression=\"zlib\">";
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t n = static_cast<uint32_t>(packed[i]) << 16 |
                           (i + 1 < length ? static_cast<uint32_t>(packed[i + 1]) << 8 : 0) |
                           (i + 2 < length ? packed[i + 2] : 0);
        text += alphabet[n >> 18 & 63];
        text += alphabet[n >> 12 & 63];
        text += i + 1 < length ? alphabet[n >> 6 & 63] : '=';
        text += i + 2 < length ? alphabet[n & 63] : '=';
    }
    return text + "</data>";
}

inline std::vector<uint32_t> cellsOf(const TMXLayerInfo* layer) {
    if (!layer || !layer->_tiles) return {};
    return std::vector<uint32_t>(layer->_tiles, layer->_tiles + layer->_tileCount);
}

class TileMapGLTest : public layertest::PixelSceneTest {
protected:
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        FileUtils::getInstance()->addSearchPath(fixtureDir(), true);
    }
    void TearDown() override {
        director->getTextureCache()->removeAllTextures();
        layertest::PixelSceneTest::TearDown();
    }
};

// A layer's cells, all of one gid.
inline std::vector<uint32_t> filled(int count, uint32_t gid) { return std::vector<uint32_t>(static_cast<size_t>(count), gid); }

}  // namespace tiletest
}  // namespace cairn
