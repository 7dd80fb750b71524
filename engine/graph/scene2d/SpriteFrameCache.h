#pragma once
// The process-wide table of named sprite frames, filled from sprite-sheet
// property lists (formats 0 to 3, with aliases, anchors, nine-patch insets
// and polygon meshes) or by hand, and looked up by frame name or alias.
#include <set>
#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "scene2d/SpriteFrame.h"

namespace cairn {

class Texture2D;
class PolygonInfo;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;
    bool init();

    // The texture comes from the sheet's "textureFileName", else from the
    // sheet's own name with ".png".
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    // Null (and nothing logged) for an unknown name.
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromTexture(Texture2D* texture);

    // False when the sheet was never loaded.
    bool reloadTexture(const std::string& plist);

protected:
    SpriteFrameCache() = default;

    void parseSheetDictionary(const ValueMap& dictionary, Texture2D* texture);
    void reparseSheetDictionary(const ValueMap& dictionary, Texture2D* texture);
    void loadSheetTexture(const ValueMap& dictionary, const std::string& texturePath);
    void removeFramesOfDictionary(const ValueMap& dictionary);
    // Null for an entry that is not a dictionary or an unknown format.
    SpriteFrame* makeFrame(int format, const ValueMap& frameDict, Texture2D* texture, bool readAliases,
                           const std::string& name);
    std::string texturePathOf(const ValueMap& dictionary, const std::string& plist) const;

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string>* _loadedFileNames = nullptr;
};

namespace sheet {
// Entries between single spaces as C integers ("" reads 0).
std::vector<int> splitIntegerList(const std::string& text);
// The polygon mesh of a format-3 entry. False (with a logged line) when the
// lists do not make a mesh: an odd vertex list, texture coordinates that do
// not match the vertices, indices that are not whole triangles or that
// point past the last vertex.
bool buildPolygonMesh(const Size& textureSize, const Size& spriteSourceSize, const std::vector<int>& vertices,
                      const std::vector<int>& verticesUV, const std::vector<int>& triangles, PolygonInfo& info,
                      const std::string& frameName);
}  // namespace sheet

}  // namespace cairn
