#pragma once
// What one model file turned into, kept under the path exactly as the
// caller wrote it: later sprites of that path share its GPU vertex data,
// rebuild their node tree from its records and clone its program states.

#include <string>
#include <unordered_map>

#include "3d/MeshVertexData.h"
#include "base/Vector.h"
#include "renderer/GLProgramState.h"

namespace cairn {

class NodeDatas;
struct MaterialDatas;

class Sprite3DCache {
public:
    struct Sprite3DData {
        Vector<MeshVertexData*> meshVertexDatas;
        // One per top-level mesh of the sprite that loaded the file.
        Vector<GLProgramState*> glProgramStates;
        NodeDatas* nodedatas = nullptr;
        MaterialDatas* materialdatas = nullptr;
        Sprite3DData() = default;
        Sprite3DData(const Sprite3DData&) = delete;
        Sprite3DData& operator=(const Sprite3DData&) = delete;
        ~Sprite3DData();
    };

    // Main thread only.
    static Sprite3DCache* getInstance();
    static void destroyInstance();

    Sprite3DData* findSprite3DData(const std::string& key) const;
    // Takes ownership only when it inserted; false when the key is cached.
    bool addSprite3DData(const std::string& key, Sprite3DData* data);
    void removeSprite3DData(const std::string& key);
    void removeAllSprite3DData();

    // A cache of its own beside the shared one; sprites fill and read only
    // the shared one.
    Sprite3DCache();
    ~Sprite3DCache();
    Sprite3DCache(const Sprite3DCache&) = delete;
    Sprite3DCache& operator=(const Sprite3DCache&) = delete;

protected:
    std::unordered_map<std::string, Sprite3DData*> _spriteDatas;
};

}  // namespace cairn
