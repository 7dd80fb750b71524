#pragma once
// Draws every sprite below it (children and their sprite children at any
// depth) from one texture atlas with one batch command. The sprites keep
// their quads in the atlas in drawing order; after sorting, descendant i
// has atlas index i.
#include <string>
#include <vector>

#include "scene2d/AtlasBatchNode.h"

namespace cairn {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public AtlasBatchNode {
public:
    SpriteBatchNode() = default;
    static constexpr int DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* tex, ssize_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    bool initWithTexture(Texture2D* tex, ssize_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);
    bool init() override;

    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // Grows the atlas to (capacity + 1) * 4 / 3 quads. False when the atlas
    // could not grow.
    bool increaseAtlasCapacity();
    void reserveCapacity(ssize_t newCapacity);

    void removeChildAtIndex(ssize_t index, bool doCleanup);
    // False (with a logged line) when the atlas is full and cannot grow;
    // the sprite is then left out of the batch.
    bool appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);

    ssize_t rebuildIndexInOrder(Sprite* parent, ssize_t index);
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    ssize_t atlasIndexForChild(Sprite* sprite, int z);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }

    void setTexture(Texture2D* texture) override;

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void reorderChild(Node* child, int zOrder) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    std::string getDescription() const override;

    // Tile layers place quads without scene-graph order. False when the
    // atlas cannot grow to the index.
    bool insertQuadFromSprite(Sprite* sprite, ssize_t index);
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int aTag);

protected:
    ~SpriteBatchNode() override;

    // The one place the atlas grows; false when it could not.
    virtual bool resizeAtlas(ssize_t newCapacity);
    void updateAtlasIndex(Sprite* sprite, ssize_t* curIndex);
    void swap(ssize_t oldIndex, ssize_t newIndex);
    void updateBlendFunc();
    // Sprites keep their quads in drawing order: sorting comes first.
    void prepareVisit() override { sortAllChildren(); }

    std::vector<Sprite*> _descendants;
};

}  // namespace cairn
