#pragma once
// Several quad particle systems that share a texture and a blend function,
// drawn from one texture atlas with one batch command. Children stay in
// ascending local z order; each child's quads occupy the atlas range from
// its atlas index, the ranges following each other in child order without
// gaps. Only particle systems are taken as children.
#include <string>

#include "base/Types.h"
#include "scene2d/AtlasBatchNode.h"

namespace cairn {

class ParticleSystem;
class Texture2D;
class TextureAtlas;

class ParticleBatchNode : public AtlasBatchNode {
public:
    static constexpr int kDefaultCapacity = 500;
    // The most quads the atlas grows to: all children together hold no
    // more particles than one system may.
    static constexpr int kMaxQuads = 1 << 20;

    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = kDefaultCapacity);
    static ParticleBatchNode* create(const std::string& imageFile, int capacity = kDefaultCapacity);

    ParticleBatchNode();
    ~ParticleBatchNode() override;

    // False (logged) when the atlas cannot be made for that capacity.
    bool initWithTexture(Texture2D* texture, int capacity);
    bool initWithFile(const std::string& imageFile, int capacity);

    using Node::addChild;
    // A child that is not a particle system, or whose quads the atlas
    // cannot grow to hold, is refused (logged).
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    // Places the system's quads at atlas index `index` (0 to the atlas's
    // total quads); false (logged) for a null system, an index out of range
    // or an atlas that cannot grow.
    bool insertChild(ParticleSystem* system, int index);
    void removeChild(Node* child, bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    // Out of range is refused (logged).
    void removeChildAtIndex(int index, bool doCleanup);
    void removeAllChildrenWithCleanup(bool doCleanup) override;
    // Collapses the quad at that atlas index; outside the atlas nothing.
    void disableParticle(int particleIndex);

    void setTexture(Texture2D* texture) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    void addChildByTagOrName(ParticleSystem* child, int z, int tag, const std::string& name, bool setTag);
    void updateAllAtlasIndexes();
    void getCurrentIndex(int* oldIndex, int* newIndex, Node* child, int z);
    // Room in the atlas for `extra` more quads; false (logged) when the
    // atlas cannot grow.
    bool reserveQuads(int64_t extra);
};

}  // namespace cairn
