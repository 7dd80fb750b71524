/*
 * Finds atlases by a text key and creates them on a miss. Each getter builds its key, searches
 * _atlasMap and otherwise passes a new font to store, which asks it for an atlas and records it.
 * The getters add no reference for the caller: the creation reference belongs to the map until
 * releaseFontAtlas or purgeCachedData gives it up.
 */
#include "text/FontAtlasCache.h"

#include <vector>

#include "base/StringUtils.h"
#include "files/FileUtils.h"
#include "renderer/Texture2D.h"
#include "text/FontAtlas.h"
#include "text/FontCharMap.h"
#include "text/FontFNT.h"
#include "text/FontFreeType.h"

namespace cairn {

std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;

// Non-null only while purgeCachedData runs, when it points at a local of that function.
std::unordered_map<std::string, FontAtlas*>* FontAtlasCache::_addedDuringPurge = nullptr;

// Accepts null so that getters can pass on a failed create; nothing is cached then, and the next
// request tries again. The atlas retains the font.
FontAtlas* FontAtlasCache::store(const std::string& key, Font* font) {
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    _atlasMap[key] = atlas;
    if (_addedDuringPurge) (*_addedDuringPurge)[key] = atlas;
    return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig* config) {
    if (!config) return nullptr;
    const std::string realFontFilename = FileUtils::getInstance()->getNewFilename(config->fontFilePath);
    // An outline of 1 or more turns the distance field off, and the key names the mode really
    // used: size 24 without outline gives "df 24.00 0 a.ttf" with the field and "24.00 0 a.ttf"
    // without.
    const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize < 1;
    const std::string key = useDistanceField
                                ? StringUtils::format("df %.2f %d %s", static_cast<double>(config->fontSize),
                                                      config->outlineSize, realFontFilename.c_str())
                                : StringUtils::format("%.2f %d %s", static_cast<double>(config->fontSize),
                                                      config->outlineSize, realFontFilename.c_str());
    auto it = _atlasMap.find(key);
    if (it != _atlasMap.end()) return it->second;
    FontFreeType* font = FontFreeType::create(realFontFilename, config->fontSize, config->glyphs, config->customGlyphs,
                                              useDistanceField, static_cast<float>(config->outlineSize));
    return store(key, font);
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    const std::string realFontFilename = FileUtils::getInstance()->getNewFilename(fontFileName);
    const std::string key = StringUtils::format("%.2f %.2f %s", static_cast<double>(imageOffset.x),
                                                static_cast<double>(imageOffset.y), realFontFilename.c_str());
    auto it = _atlasMap.find(key);
    if (it != _atlasMap.end()) return it->second;
    return store(key, FontFNT::create(realFontFilename, imageOffset));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    const std::string& key = plistFile;
    auto it = _atlasMap.find(key);
    if (it != _atlasMap.end()) return it->second;
    return store(key, FontCharMap::create(plistFile));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    if (!texture) return nullptr;
    const std::string key =
        StringUtils::format("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    auto it = _atlasMap.find(key);
    if (it != _atlasMap.end()) return it->second;
    return store(key, FontCharMap::create(texture, itemWidth, itemHeight, startCharMap));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
    const std::string key =
        StringUtils::format("%d %d %d %s", itemWidth, itemHeight, startCharMap, charMapFile.c_str());
    auto it = _atlasMap.find(key);
    if (it != _atlasMap.end()) return it->second;
    return store(key, FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap));
}

// Drops one reference. With a single label the count is 2, so its release leaves 1 and the entry
// stays cached. A call that finds 1 gives up the last reference, and the entry is erased first so
// that the map doesn't point at a destroyed atlas.
bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas) return false;
    for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
        if (it->second != atlas) continue;
        if (atlas->getReferenceCount() == 1) _atlasMap.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

void FontAtlasCache::purgeCachedData() {
    // Purging an atlas makes its labels hand it back and build new ones,
    // which changes the map under the loop: the loop walks a copy.
    std::vector<FontAtlas*> atlases;
    atlases.reserve(_atlasMap.size());
    for (auto& item : _atlasMap) atlases.push_back(item.second);
    std::unordered_map<std::string, FontAtlas*> added;
    _addedDuringPurge = &added;
    for (FontAtlas* atlas : atlases) {
        // Read before the release, which destroys the atlas when the count is 1. With a higher
        // count somebody still holds it, and purgeTextures can be called.
        const unsigned int count = atlas->getReferenceCount();
        atlas->release();
        if (count != 1) atlas->purgeTextures();
    }
    // The map it points to ends with this call, so store must stop writing there.
    _addedDuringPurge = nullptr;
    // The atlases that labels built again while they were told to keep
    // their entries: each carries the cache's creation reference, and a
    // label hands its own back through releaseFontAtlas later.
    std::unordered_map<std::string, FontAtlas*> kept;
    for (auto& item : added) {
        // An atlas made during the loop may have been released again since, so only one that the
        // map still has under its key is kept.
        auto it = _atlasMap.find(item.first);
        if (it != _atlasMap.end() && it->second == item.second) kept.insert(item);
    }
    // The purged entries that drop out need no release: the loop already gave back the cache's
    // reference.
    _atlasMap = std::move(kept);
}

}  // namespace cairn
