/*
 * Loads sprite sheet dictionaries and serves their frames by name or alias. A load finds the
 * dictionary, settles on a texture, and passes both to parseSheetDictionary, which builds each
 * frame through makeFrame and stores it. Three tables are shared: frames by name, aliases that map
 * to frame names, and the names of sheets already loaded, which make a repeated load return early.
 * Code that removes frames therefore has to consider the loaded names too, or a sheet could not be
 * loaded again to bring its frames back.
 */
#include "scene2d/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/Log.h"
#include "base/ccUtils.h"
#include "files/Decrypt.h"
#include "files/FileUtils.h"
#include "image/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scene2d/PolygonInfo.h"
#include "scene2d/SceneHost.h"

namespace cairn {

namespace sprite_frame_cache_cpp {
SpriteFrameCache* s_instance = nullptr;

// Stands in a shared null Value for a missing key, so callers can chain a conversion without
// testing first. The reference points into the map and must not outlive it.
const Value& get(const ValueMap& map, const char* key) {
    static const Value none;
    auto it = map.find(key);
    return it == map.end() ? none : it->second;
}

bool hasKey(const ValueMap& map, const char* key) { return map.find(key) != map.end(); }

// Null when the value has another type, including the null Value that get returns for a missing
// key. Callers thus handle an absent and a malformed section in one test.
const ValueMap* mapOf(const Value& v) { return v.getType() == Value::Type::MAP ? &v.asValueMap() : nullptr; }
}  // namespace sprite_frame_cache_cpp

namespace sfc = sprite_frame_cache_cpp;

// Splits at each single space, so the result has one more entry than the text has spaces: "3 4 5"
// gives three. Empty text still gives one entry, and two spaces in a row give an entry for the
// empty piece between them.
std::vector<int> sheet::splitIntegerList(const std::string& text) {
    std::vector<int> out;
    size_t start = 0;
    while (true) {
        const size_t space = text.find(' ', start);
        const std::string piece = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        out.push_back(utils::atoi(piece.c_str()));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return out;
}

// Checks the lists first and allocates afterwards, so a refusal leaves info untouched and nothing
// to free. Eight vertex coordinates make n = 4, which needs eight texture coordinates and indices
// from 0 to 3, in groups of three. The limit of 65536 vertices comes from the unsigned short
// indices, whose highest value is 65535.
bool sheet::buildPolygonMesh(const Size& textureSize, const Size& spriteSourceSize, const std::vector<int>& vertices,
                             const std::vector<int>& verticesUV, const std::vector<int>& triangles, PolygonInfo& info,
                             const std::string& frameName) {
    const size_t n = vertices.size() / 2;
    const char* fault = nullptr;
    if (vertices.size() % 2 != 0)
        fault = "odd number of vertex coordinates";
    else if (n == 0 || n > 65536)
        fault = "vertex count out of range";
    else if (verticesUV.size() != vertices.size())
        fault = "texture coordinates do not match the vertices";
    else if (triangles.empty() || triangles.size() % 3 != 0)
        fault = "indices are not whole triangles";
    else
        for (int index : triangles)
            if (index < 0 || static_cast<size_t>(index) >= n) {
                fault = "an index points past the last vertex";
                break;
            }
    if (fault) {
        log("SpriteFrameCache: polygon mesh of frame %s refused: %s", frameName.c_str(), fault);
        return false;
    }

    const float f = SceneHost::get()->getContentScaleFactor();
    auto* verts = new V3F_C4B_T2F[n];
    for (size_t i = 0; i < n; ++i) {
        // Sheet coordinates run down from the top and the mesh runs up from the bottom, so y is
        // flipped before scaling. In a source 100 high at scale 2, the sheet point (40, 30)
        // becomes (20, 35).
        verts[i].vertices = Vec3(vertices[2 * i] / f, (spriteSourceSize.height - vertices[2 * i + 1]) / f, 0);
        verts[i].colors = Color4B::WHITE;
        // Texture coordinates become fractions of the sheet: 128 on a sheet 512 wide gives 0.25.
        // Both numbers are in sheet pixels, so the content scale has no part here.
        verts[i].texCoords = Tex2F(verticesUV[2 * i] / textureSize.width, verticesUV[2 * i + 1] / textureSize.height);
    }
    auto* indices = new unsigned short[triangles.size()];
    // The narrowing loses nothing, since each index was found to be below n, and n is at most
    // 65536.
    for (size_t i = 0; i < triangles.size(); ++i) indices[i] = static_cast<unsigned short>(triangles[i]);
    TrianglesCommand::Triangles t;
    t.verts = verts;
    t.indices = indices;
    t.vertCount = static_cast<int>(n);
    t.indexCount = static_cast<int>(triangles.size());
    // The two arrays are handed over here and must not be deleted in this function.
    info.setOwnedTriangles(t);
    // This rectangle stays in the sheet's pixels, while the vertices above were divided by the
    // scale.
    info.setRect(Rect(0, 0, spriteSourceSize.width, spriteSourceSize.height));
    return true;
}

// Built on first use. init has to run before the instance is handed out, because other methods use
// _loadedFileNames without testing it for null.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!sprite_frame_cache_cpp::s_instance) {
        sprite_frame_cache_cpp::s_instance = new SpriteFrameCache();
        sprite_frame_cache_cpp::s_instance->init();
    }
    return sprite_frame_cache_cpp::s_instance;
}

// The pointer is cleared as well, so a later getInstance builds a new, empty cache.
void SpriteFrameCache::destroyInstance() { CC_SAFE_RELEASE_NULL(sprite_frame_cache_cpp::s_instance); }

bool SpriteFrameCache::init() {
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
    // A second init replaces the set of loaded names instead of leaking the first one.
    delete _loadedFileNames;
    _loadedFileNames = new std::set<std::string>();
    return true;
}

SpriteFrameCache::~SpriteFrameCache() {
    delete _loadedFileNames;
    _spriteFramesAliases.clear();
    _spriteFrames.clear();
}

// Turns one frame entry into an autoreleased frame, reading the keys that belong to the sheet's
// format. The caller must store the frame before the pool drains. The result is null for an
// unknown format or when the frame cannot be allocated.
SpriteFrame* SpriteFrameCache::makeFrame(int format, const ValueMap& d, Texture2D* texture, bool readAliases,
                                         const std::string& name) {
    switch (format) {
        case 0: {
            const float x = sfc::get(d, "x").asFloat(), y = sfc::get(d, "y").asFloat();
            const float w = sfc::get(d, "width").asFloat(), h = sfc::get(d, "height").asFloat();
            const float ox = sfc::get(d, "offsetX").asFloat(), oy = sfc::get(d, "offsetY").asFloat();
            // The magnitude is taken as a float: the int's own has no room
            // for the most negative size a text saturates to.
            const float ow = std::fabs(static_cast<float>(sfc::get(d, "originalWidth").asInt()));
            const float oh = std::fabs(static_cast<float>(sfc::get(d, "originalHeight").asInt()));
            // These numbers pass as pixels to the full create. Original sizes lose their sign on
            // the way, so -64 is stored as 64.
            return SpriteFrame::createWithTexture(texture, Rect(x, y, w, h), false, Vec2(ox, oy), Size(ow, oh));
        }
        case 1:
        case 2: {
            const Rect frame = RectFromString(sfc::get(d, "frame").asString());
            // Format 1 has no rotation: its frames are upright even if the entry carries such a
            // key.
            const bool rotated = format == 2 && sfc::get(d, "rotated").asBool();
            const Vec2 offset = PointFromString(sfc::get(d, "offset").asString());
            const Size source = SizeFromString(sfc::get(d, "sourceSize").asString());
            return SpriteFrame::createWithTexture(texture, frame, rotated, offset, source);
        }
        case 3: {
            const Size spriteSize = SizeFromString(sfc::get(d, "spriteSize").asString());
            const Vec2 offset = PointFromString(sfc::get(d, "spriteOffset").asString());
            const Size source = SizeFromString(sfc::get(d, "spriteSourceSize").asString());
            const Rect textureRect = RectFromString(sfc::get(d, "textureRect").asString());
            const bool rotated = sfc::get(d, "textureRotated").asBool();
            if (readAliases) {
                const Value& aliases = sfc::get(d, "aliases");
                if (aliases.getType() == Value::Type::VECTOR)
                    for (const Value& alias : aliases.asValueVector()) {
                        const std::string aliasName = alias.asString();
                        // An alias stores the frame's name, not the frame, so it still works after
                        // the frame is replaced under the same name. If two frames claim one
                        // alias, the one read last gets it.
                        _spriteFramesAliases[aliasName] = Value(name);
                    }
            }
            // Only the origin comes from textureRect; the size comes from spriteSize. An origin of
            // (2, 4) with a sprite size of (64, 32) gives the rectangle (2, 4, 64, 32).
            return SpriteFrame::createWithTexture(
                texture, Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height), rotated,
                offset, source);
        }
        default:
            return nullptr;
    }
}

// Adds the frames whose names are not yet in the cache. Without metadata the format is 0. A null
// texture is accepted: frames are still made, but the nine-patch step is skipped.
void SpriteFrameCache::parseSheetDictionary(const ValueMap& dictionary, Texture2D* texture) {
    const ValueMap* frames = sfc::mapOf(sfc::get(dictionary, "frames"));
    if (!frames) return;
    int format = 0;
    Size textureSize;
    if (const ValueMap* meta = sfc::mapOf(sfc::get(dictionary, "metadata"))) {
        format = sfc::get(*meta, "format").asInt();
        if (sfc::hasKey(*meta, "size")) textureSize = SizeFromString(sfc::get(*meta, "size").asString());
    }
    // A format without a row in the table makes no frames, silently as
    // every path here.
    if (format < 0 || format > 3) return;

    TextureCache* textureCache = SceneHost::get()->getTextureCache();
    const std::string texturePath = textureCache && texture ? textureCache->getTextureFilePath(texture) : "";
    Image* sheetImage = nullptr;
    bool sheetImageTried = false;

    for (const auto& entry : *frames) {
        const std::string& name = entry.first;
        // On a duplicate name the frame already cached wins, and the new entry's aliases are not
        // read either. This also lets a sheet be parsed again to fill gaps without disturbing
        // frames in use.
        if (_spriteFrames.at(name)) continue;
        const ValueMap* frameDict = sfc::mapOf(entry.second);
        if (!frameDict) continue;

        // The mesh is built before makeFrame because makeFrame registers aliases. A refused mesh
        // then leaves no alias pointing at a frame that was never added.
        PolygonInfo mesh;
        bool withMesh = false;
        if (format == 3 && sfc::hasKey(*frameDict, "vertices")) {
            const Size source = SizeFromString(sfc::get(*frameDict, "spriteSourceSize").asString());
            // A mesh that does not fit its vertices would read outside them
            // when drawn; the whole frame is refused rather than shown wrong.
            if (!sheet::buildPolygonMesh(
                    textureSize, source, sheet::splitIntegerList(sfc::get(*frameDict, "vertices").asString()),
                    sheet::splitIntegerList(sfc::get(*frameDict, "verticesUV").asString()),
                    sheet::splitIntegerList(sfc::get(*frameDict, "triangles").asString()), mesh, name))
                continue;
            withMesh = true;
        }

        SpriteFrame* frame = makeFrame(format, *frameDict, texture, true, name);
        if (!frame) continue;
        if (withMesh) frame->setPolygonInfo(mesh);
        if (format == 3 && sfc::hasKey(*frameDict, "anchor"))
            frame->setAnchorPoint(PointFromString(sfc::get(*frameDict, "anchor").asString()));

        if (NinePatchImageParser::isNinePatchImage(name) && texture) {
            // The sheet image is read at the first nine-patch name and shared by the later ones.
            // The flag remembers the attempt, so a failed read is not repeated for each frame.
            if (!sheetImageTried) {
                sheetImageTried = true;
                sheetImage = new Image();
                if (texturePath.empty() || !sheetImage->initWithImageFile(texturePath))
                    CC_SAFE_RELEASE_NULL(sheetImage);
            }
            if (sheetImage) {
                NinePatchImageParser parser(sheetImage, frame->getRectInPixels(), frame->isRotated());
                // Insets are filed under the frame's address, so this has to be the same frame
                // object that goes into the cache below.
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        addSpriteFrame(frame, name);
    }
    CC_SAFE_RELEASE(sheetImage);
}

// Replaces cached frames, where parseSheetDictionary would keep them. The old entry is erased
// before the new frame goes in. Sprites that retained an old frame go on holding that object.
void SpriteFrameCache::reparseSheetDictionary(const ValueMap& dictionary, Texture2D* texture) {
    const ValueMap* frames = sfc::mapOf(sfc::get(dictionary, "frames"));
    if (!frames) return;
    int format = 0;
    if (const ValueMap* meta = sfc::mapOf(sfc::get(dictionary, "metadata"))) format = sfc::get(*meta, "format").asInt();
    for (const auto& entry : *frames) {
        const ValueMap* frameDict = sfc::mapOf(entry.second);
        if (!frameDict) continue;
        _spriteFrames.erase(entry.first);
        if (SpriteFrame* frame = makeFrame(format, *frameDict, texture, true, entry.first))
            addSpriteFrame(frame, entry.first);
    }
}

// Loads the texture in the pixel format the sheet asks for, then parses the frames. A missing or
// unknown format name means the current default is used. If the texture does not load, no frames
// are added.
void SpriteFrameCache::loadSheetTexture(const ValueMap& dictionary, const std::string& texturePath) {
    static const std::unordered_map<std::string, Texture2D::PixelFormat> formats = {
        {"RGBA8888", Texture2D::PixelFormat::RGBA8888}, {"RGBA4444", Texture2D::PixelFormat::RGBA4444},
        {"RGB5A1", Texture2D::PixelFormat::RGB5A1},     {"RGBA5551", Texture2D::PixelFormat::RGB5A1},
        {"RGB565", Texture2D::PixelFormat::RGB565},     {"A8", Texture2D::PixelFormat::A8},
        {"ALPHA", Texture2D::PixelFormat::A8},          {"I8", Texture2D::PixelFormat::I8},
        {"AI88", Texture2D::PixelFormat::AI88},         {"ALPHA_INTENSITY", Texture2D::PixelFormat::AI88},
        {"RGB888", Texture2D::PixelFormat::RGB888},
    };
    std::string pixelFormatName;
    if (const ValueMap* meta = sfc::mapOf(sfc::get(dictionary, "metadata")))
        if (sfc::hasKey(*meta, "pixelFormat")) pixelFormatName = sfc::get(*meta, "pixelFormat").asString();

    TextureCache* textureCache = SceneHost::get()->getTextureCache();
    if (!textureCache) return;
    Texture2D* texture = nullptr;
    auto it = formats.find(pixelFormatName);
    if (it != formats.end()) {
        const Texture2D::PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
        // The default format is global state, so it is changed for this one load and then put
        // back; otherwise later textures would take on this sheet's format.
        Texture2D::setDefaultAlphaPixelFormat(it->second);
        texture = textureCache->addImage(texturePath);
        Texture2D::setDefaultAlphaPixelFormat(previous);
    } else {
        texture = textureCache->addImage(texturePath);
    }
    if (texture) parseSheetDictionary(dictionary, texture);
}

// Prefers the name in the metadata, resolved relative to the plist. Without one, the plist's
// extension is swapped: "ui/icons.plist" gives "ui/icons.png".
std::string SpriteFrameCache::texturePathOf(const ValueMap& dictionary, const std::string& plist) const {
    std::string texturePath;
    if (const ValueMap* meta = sfc::mapOf(sfc::get(dictionary, "metadata")))
        texturePath = sfc::get(*meta, "textureFileName").asString();
    if (!texturePath.empty()) return FileUtils::getInstance()->fullPathFromRelativeFile(texturePath, plist);
    texturePath = plist;
    const size_t dot = texturePath.find_last_of('.');
    if (dot != std::string::npos) texturePath.erase(dot);
    return texturePath + ".png";
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty()) {
        // The second lookup is tried when the normal search finds nothing; if it fails too, the
        // call ends without marking the sheet as loaded.
        fullPath = Decrypt::getInstance()->getFileFullPath(plist);
        if (fullPath.empty()) return;
    }
    if (_loadedFileNames->count(plist)) return;
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    loadSheetTexture(dictionary, texturePathOf(dictionary, plist));
    // The key is the name as the caller gave it, not the full path, so later queries and removals
    // must use the same spelling.
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    if (_loadedFileNames->count(plist)) return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    // The caller's texture name replaces the one in the metadata and is passed on as given,
    // without being resolved against the plist.
    loadSheetTexture(dictionary, textureFileName);
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (_loadedFileNames->count(plist)) return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    // The given texture is used as it is, so the sheet's pixelFormat entry is not consulted.
    parseSheetDictionary(dictionary, texture);
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
    const ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(plistContent.c_str(), static_cast<int>(plistContent.size()));
    // There is no file name to record, so the same content is parsed again on each call; names
    // already cached are then skipped.
    parseSheetDictionary(dictionary, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames->count(plist) != 0;
}

// The map's reference keeps an autoreleased frame alive after the pool drains.
// removeUnusedSpriteFrames counts on it being exactly one.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    _spriteFrames.insert(frameName, frame);
}

// Frame names come before aliases. An alias is followed one step, and the result is null if its
// frame has since been removed.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (SpriteFrame* frame = _spriteFrames.at(name)) return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    return _spriteFrames.at(alias->second.asString());
}

void SpriteFrameCache::removeSpriteFrames() {
    // Textures key their frames' insets by address: a frame freed here must
    // not leave its insets for the next frame made at that address.
    for (const auto& entry : _spriteFrames)
        if (Texture2D* texture = entry.second->getTexture()) texture->removeSpriteFrameCapInset(entry.second);
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    // With the names forgotten, the same sheets can be loaded again.
    _loadedFileNames->clear();
}

// A count of 1 means that the cache alone holds the frame. A frame just created and added counts 2
// until the autorelease pool drains, so it is not taken for unused. Names are gathered first
// because erasing inside the loop would disturb the iteration.
void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    std::vector<std::string> names;
    for (const auto& entry : _spriteFrames)
        if (entry.second->getReferenceCount() == 1) names.push_back(entry.first);
    for (const std::string& name : names) {
        SpriteFrame* frame = _spriteFrames.at(name);
        if (Texture2D* texture = frame->getTexture()) texture->removeSpriteFrameCapInset(frame);
        _spriteFrames.erase(name);
        removed = true;
    }
    // Frames do not record their sheet, so every sheet is forgotten. Loading one again restores
    // what is gone and skips the frames still cached.
    if (removed) _loadedFileNames->clear();
}

// Accepts a frame name or an alias. Through an alias, the frame and that one alias entry go; other
// aliases of the frame stay, and looking them up gives null.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    auto alias = _spriteFramesAliases.find(name);
    // Copied out of the alias entry, which is erased below. An empty string means that no alias
    // was found.
    const std::string frameName = alias != _spriteFramesAliases.end() ? alias->second.asString() : std::string();
    if (!frameName.empty()) {
        _spriteFrames.erase(frameName);
        _spriteFramesAliases.erase(alias);
    } else {
        _spriteFrames.erase(name);
    }
    _loadedFileNames->clear();
}

// Matches by name alone, so a frame cached under a listed name goes whichever sheet it came from.
void SpriteFrameCache::removeFramesOfDictionary(const ValueMap& dictionary) {
    const ValueMap* frames = sfc::mapOf(sfc::get(dictionary, "frames"));
    if (!frames) return;
    std::vector<std::string> names;
    for (const auto& entry : *frames)
        if (_spriteFrames.at(entry.first)) names.push_back(entry.first);
    _spriteFrames.erase(names);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    // An unreadable or empty plist changes nothing, and the sheet stays marked as loaded.
    if (dictionary.empty()) return;
    removeFramesOfDictionary(dictionary);
    _loadedFileNames->erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
    const ValueMap dictionary =
        FileUtils::getInstance()->getValueMapFromData(plistContent.c_str(), static_cast<int>(plistContent.size()));
    if (dictionary.empty()) return;
    removeFramesOfDictionary(dictionary);
}

// Compares texture pointers. For a frame that holds just a file name, getTexture asks the texture
// cache, so such frames can match too.
void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    std::vector<std::string> names;
    for (const auto& entry : _spriteFrames)
        if (entry.second->getTexture() == texture) names.push_back(entry.first);
    _spriteFrames.erase(names);
}

// False means that the sheet was not loaded. True means that a reload was attempted, not that it
// worked.
bool SpriteFrameCache::reloadTexture(const std::string& plist) {
    if (!_loadedFileNames->count(plist)) return false;
    // Taken out first and put back only after the texture was reloaded and found. After a failure,
    // the next addSpriteFramesWithFile call reads the sheet again instead of returning early.
    _loadedFileNames->erase(plist);
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    const std::string texturePath = texturePathOf(dictionary, plist);
    TextureCache* textureCache = SceneHost::get()->getTextureCache();
    if (textureCache && textureCache->reloadTexture(texturePath)) {
        if (Texture2D* texture = textureCache->getTextureForKey(texturePath)) {
            reparseSheetDictionary(dictionary, texture);
            _loadedFileNames->insert(plist);
        }
    }
    return true;
}

}  // namespace cairn
