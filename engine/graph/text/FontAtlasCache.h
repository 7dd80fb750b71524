#pragma once
// Shares font atlases between labels: one atlas per distinct set of font
// parameters, found again by a text key made of them (the whole key: long
// paths that share a prefix stay apart). The map holds the reference each
// atlas was created with; a label adds its own and hands it back through
// releaseFontAtlas. Main thread only.
#include <string>
#include <unordered_map>

#include "base/Vec2.h"
#include "text/TTFConfig.h"

namespace cairn {

class Font;
class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const TTFConfig* config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // False for null and for an atlas the cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);

    // Releases every atlas; atlases that labels still hold are purged, so
    // their labels rebuild their letters from new atlases, which the cache
    // keeps (with their creation reference) for the next release.
    static void purgeCachedData();

    // For checks: the number of cached atlases.
    static size_t getCachedAtlasCount() { return _atlasMap.size(); }

private:
    // Stores a new atlas of `font` under `key`; null when it gives none.
    static FontAtlas* store(const std::string& key, Font* font);

    static std::unordered_map<std::string, FontAtlas*> _atlasMap;
    // While purging: the atlases made again by the labels of purged ones.
    static std::unordered_map<std::string, FontAtlas*>* _addedDuringPurge;
};

}  // namespace cairn
