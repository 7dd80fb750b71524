/*
 * Draws many sprites that share one texture with a single queued command, by keeping a quad for
 * each in one texture atlas. Adding a sprite appends its quad and those of its sprite children,
 * and lists them in _descendants. On this path a sprite's atlas index, its place in _descendants
 * and its quad's slot are kept equal. Adding only marks the order dirty; sortAllChildren later
 * moves quads into drawing order. Drawing first lets the children update their transforms, then
 * queues the atlas. Tile layers use a second path, which inserts quads and lists sprites
 * separately.
 */
#include "scene2d/SpriteBatchNode.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "scene2d/SceneHost.h"
#include "scene2d/Sprite.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(SpriteBatchNode, "draws the quads of its descendants in its own draw");

// Null comes back when initialisation fails, for instance on a null texture. Only an initialised
// node is autoreleased; a failed one has no other holder and is deleted directly.
SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* tex, ssize_t capacity) {
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node && node->initWithTexture(tex, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity) {
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node && node->initWithFile(fileImage, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// The list holds plain pointers, and this body runs before the base class is torn down. The
// comparison spares a sprite that has meanwhile joined another batch.
SpriteBatchNode::~SpriteBatchNode() {
    // A script may keep a sprite of the batch past the batch.
    for (Sprite* sprite : _descendants)
        if (sprite->getBatchNode() == this) sprite->setBatchNode(nullptr);
}

// A null texture fails before anything is changed. A capacity below 1 selects DEFAULT_CAPACITY,
// which is how init, passing 0, gets its size. The atlas must exist before updateBlendFunc, which
// reads the texture back through getTexture.
bool SpriteBatchNode::initWithTexture(Texture2D* tex, ssize_t capacity) {
    if (!tex) return false;
    _blendFunc = tex->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    if (capacity < 1) capacity = DEFAULT_CAPACITY;
    if (!initAtlas(tex, capacity)) {
        log("SpriteBatchNode: no atlas of %zd quads", capacity);
        return false;
    }
    updateBlendFunc();
    _children.reserve(capacity);
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, tex));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
    return initWithTexture(SceneHost::get()->getTextureCache()->addImage(fileImage), capacity);
}

// Starts from an empty texture so that the atlas exists and sprites can be added; setTexture can
// replace it later.
bool SpriteBatchNode::init() {
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return false;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

// Replacing the texture also recomputes the blend function, so a custom one has to be set again
// afterwards.
void SpriteBatchNode::setTexture(Texture2D* texture) {
    // A batch made without init has no atlas to hold a texture.
    if (!_textureAtlas) {
        log("SpriteBatchNode: no atlas (the batch was never initialised); texture not set");
        return;
    }
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Blending and the opacity rule must agree with the texture's alpha: premultiplied colours have to
// be scaled along with the opacity. No texture counts as not premultiplied.
void SpriteBatchNode::updateBlendFunc() {
    const bool premultiplied = getTexture() && getTexture()->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Node::setOpacityModifyRGB(premultiplied);
}

std::string SpriteBatchNode::getDescription() const {
    return StringUtils::format("<SpriteBatchNode | tag = %d>", _tag);
}

// ------------------------------------------------------------- capacity

bool SpriteBatchNode::resizeAtlas(ssize_t newCapacity) {
    return _textureAtlas && _textureAtlas->resizeCapacity(newCapacity);
}

// Grows by about a third: 29 quads become (29 + 1) * 4 / 3 = 40. Adding 1 first guarantees
// progress for tiny atlases, since 1 * 4 / 3 would stay 1, while (1 + 1) * 4 / 3 gives 2 and an
// atlas of 0 gets 1.
bool SpriteBatchNode::increaseAtlasCapacity() {
    if (!_textureAtlas) return false;
    const ssize_t quantity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!resizeAtlas(quantity)) {
        log("SpriteBatchNode: the atlas cannot grow to %zd quads", quantity);
        return false;
    }
    return true;
}

// Only ever grows: a request at or below the present capacity is ignored, so quads in use are not
// cut off. Failure is logged and leaves the caller no result to test.
void SpriteBatchNode::reserveCapacity(ssize_t newCapacity) {
    if (!_textureAtlas) return;
    if (newCapacity <= _textureAtlas->getCapacity()) return;
    if (!resizeAtlas(newCapacity)) log("SpriteBatchNode: the atlas cannot grow to %zd quads", newCapacity);
}

// ------------------------------------------------------------- children

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    // The type is checked before the node is adopted, because the batch can draw only what has a
    // quad. A refused child is left untouched.
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: only sprites can be children of a batch node");
        return;
    }
    Node::addChild(child, zOrder, tag);
    if (!appendChild(sprite)) Node::removeChild(child, true);
}

void SpriteBatchNode::addChild(Node* child, int zOrder, const std::string& name) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("SpriteBatchNode: only sprites can be children of a batch node");
        return;
    }
    Node::addChild(child, zOrder, name);
    if (!appendChild(sprite)) Node::removeChild(child, true);
}

// Works depth first: the sprite takes the next slot at the end, then its sprite children follow in
// their present order. That is not yet drawing order, hence the dirty flag set for
// sortAllChildren. Children that are not sprites get no slot. False means no atlas, a null sprite
// or no room.
bool SpriteBatchNode::appendChild(Sprite* sprite) {
    if (!sprite) return false;
    if (!_textureAtlas) {
        log("SpriteBatchNode: sprite not added, the batch has no atlas (it was never initialised)");
        return false;
    }
    // Without room the quad would be written past the atlas's arrays.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        log("SpriteBatchNode: sprite not added, the atlas is full");
        return false;
    }
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    _descendants.push_back(sprite);
    // Sprites added without a quad are listed but have none: the new quad
    // goes at the atlas's end, never past it.
    const ssize_t index = std::min<ssize_t>(static_cast<ssize_t>(_descendants.size()) - 1, _textureAtlas->getTotalQuads());
    // With 5 sprites listed, this one included, but only 2 quads in the atlas, the index is min(4,
    // 2) = 2.
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    for (Node* child : sprite->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child)) {
            if (!appendChild(s)) return false;
        }
    return true;
}

void SpriteBatchNode::reorderChild(Node* child, int zOrder) {
    // An unchanged z order returns early.
    if (!child || child->getLocalZOrder() == zOrder) return;
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // The atlas is tidied first, while the child is still held by its parent; the base call may
    // drop the last reference to it.
    if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup) {
    if (index < 0 || index >= _children.size()) return;
    removeChild(_children.at(index), doCleanup);
}

// Takes out the sprite and then, by recursion, its sprite children. Each call reads the index
// afresh, because the previous removal may have shifted it.
void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    if (!sprite) return;
    const ssize_t atlasIndex = sprite->getAtlasIndex();
    if (_textureAtlas && atlasIndex >= 0 && atlasIndex < _textureAtlas->getTotalQuads())
        _textureAtlas->removeQuadAtIndex(atlasIndex);
    sprite->setBatchNode(nullptr);
    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (it != _descendants.end()) {
        // Closing the gap in the atlas moves later quads down one slot, so their sprites follow:
        // after removing index 2 from 0 to 4, the old 3 and 4 become 2 and 3.
        for (auto next = it + 1; next != _descendants.end(); ++next)
            (*next)->setAtlasIndex((*next)->getAtlasIndex() - 1);
        _descendants.erase(it);
    }
    for (Node* child : sprite->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(s);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Sprites are detached before the base call, which may release them; afterwards these pointers
    // could dangle.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas) _textureAtlas->removeAllQuads();
}

// --------------------------------------------------------------- sorting

void SpriteBatchNode::sortAllChildren() {
    // Without a pending reorder, the atlas is already in the wanted order and the walk is skipped.
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), Node::drawsBefore);
    if (!_children.empty()) {
        // Each subtree must be sorted before the numbering below, since updateAtlasIndex takes the
        // children in their stored order.
        for (Node* child : _children) child->sortAllChildren();
        ssize_t index = 0;
        for (Node* child : _children)
            if (auto* sprite = dynamic_cast<Sprite*>(child)) updateAtlasIndex(sprite, &index);
    }
    _reorderChildDirty = false;
}

// Gives a subtree consecutive slots in drawing order: children of negative z, the sprite itself,
// then the rest. Starting at 4 with children of z -1 and 2, the first child gets 4, the sprite 5,
// the second child 6, and curIndex ends at 7. Children must already be sorted by z.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* curIndex) {
    if (!sprite || !curIndex) return;
    auto place = [&]() {
        const ssize_t old = sprite->getAtlasIndex();
        // The sprite's own index is written here because swap updates only the sprite it
        // displaces. Moving from 3 to 1 exchanges quads 3 and 1, and the sprite that was listed at
        // 1 gets index 3.
        sprite->setAtlasIndex(*curIndex);
        if (old != *curIndex) swap(old, *curIndex);
        ++*curIndex;
    };
    const auto& children = sprite->getChildren();
    if (children.empty()) {
        place();
        return;
    }
    bool placed = false;
    if (children.at(0)->getLocalZOrder() >= 0) {
        place();
        placed = true;
    }
    for (Node* child : children) {
        if (!placed && child->getLocalZOrder() >= 0) {
            place();
            placed = true;
        }
        if (auto* s = dynamic_cast<Sprite*>(child)) updateAtlasIndex(s, curIndex);
    }
    // Reached unplaced when all children have negative z: the sprite is drawn after them.
    if (!placed) place();
}

// Exchanges two quads and their list entries together, which relies on list position and atlas
// index being equal. An index outside either the list or the atlas's quads makes it do nothing.
void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex) {
    const ssize_t count = static_cast<ssize_t>(_descendants.size());
    if (!_textureAtlas || oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count ||
        oldIndex >= _textureAtlas->getTotalQuads() || newIndex >= _textureAtlas->getTotalQuads())
        return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

// --------------------------------------------------------------- queries

ssize_t SpriteBatchNode::rebuildIndexInOrder(Sprite* parent, ssize_t index) {
    // Numbers sprites only; no quad is moved. Two passes pick the children by the sign of z, so
    // unlike updateAtlasIndex it needs no negative-first order. The result is the next free index:
    // from 0, a sprite with one child of z -1 becomes 1 and 2 is returned.
    if (!parent) return index;
    const auto& children = parent->getChildren();
    for (Node* child : children)
        if (auto* s = dynamic_cast<Sprite*>(child))
            if (s->getLocalZOrder() < 0) index = rebuildIndexInOrder(s, index);
    if (static_cast<Node*>(parent) != static_cast<Node*>(this)) {
        parent->setAtlasIndex(index);
        ++index;
    }
    for (Node* child : children)
        if (auto* s = dynamic_cast<Sprite*>(child))
            if (s->getLocalZOrder() >= 0) index = rebuildIndexInOrder(s, index);
    return index;
}

// Follows the last child down until there are no children or the last one is not a sprite, and
// returns the index reached.
ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite) {
    // A script's nil has no index of its own.
    if (!sprite) return 0;
    while (!sprite->getChildren().empty()) {
        auto* last = dynamic_cast<Sprite*>(sprite->getChildren().back());
        if (!last) break;
        sprite = last;
    }
    return sprite->getAtlasIndex();
}

// The mirror of the walk above, through first children.
ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite) {
    if (!sprite) return 0;
    while (!sprite->getChildren().empty()) {
        auto* first = dynamic_cast<Sprite*>(sprite->getChildren().at(0));
        if (!first) break;
        sprite = first;
    }
    return sprite->getAtlasIndex();
}

// Answers where a sprite already among its parent's children belongs in the atlas; it changes
// nothing. Directly under the batch that is 0 for the first child, otherwise one past the index
// found in the previous sibling's subtree.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z) {
    if (!sprite) return 0;
    Node* parent = sprite->getParent();
    if (!parent) return 0;
    const auto& siblings = parent->getChildren();
    const ssize_t p = siblings.getIndex(sprite);
    auto* prev = p > 0 ? dynamic_cast<Sprite*>(siblings.at(p - 1)) : nullptr;
    if (parent == static_cast<Node*>(this)) {
        if (p <= 0 || !prev) return 0;
        return highestAtlasIndexInChild(prev) + 1;
    }
    auto* parentSprite = dynamic_cast<Sprite*>(parent);
    if (!parentSprite) return 0;
    // A first child below a parent at index 4 gets 4 when z is negative, taking the parent's
    // place, and 5 otherwise.
    if (p <= 0 || !prev) return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    // Siblings on the same side of the parent follow one another; on a change of side, the slot
    // just after the parent is used.
    if ((prev->getLocalZOrder() < 0) == (z < 0)) return highestAtlasIndexInChild(prev) + 1;
    return parentSprite->getAtlasIndex() + 1;
}

// ------------------------------------------------------------- tile layers

bool SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
    // Grows until the index fits and a slot is free: for index 50, a capacity of 29 goes to 40 and
    // then 54. The sprite is neither made a child nor listed here.
    if (!sprite || index < 0 || !_textureAtlas) return false;
    // Bounded: a failed resize must not spin here.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) {
            log("SpriteBatchNode: quad %zd not inserted, the atlas is full", index);
            return false;
        }
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    // An index past the end appends: the atlas keeps its quads contiguous.
    _textureAtlas->insertQuad(&quad, std::min<int64_t>(index, _textureAtlas->getTotalQuads()));
    // Marked dirty before the update, and updated right here, because draw updates only the
    // batch's children.
    sprite->setDirty(true);
    sprite->updateTransform();
    return true;
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int aTag) {
    // Checked first: a sprite the node refuses must not be listed.
    if (!canAdopt(child, "SpriteBatchNode::addSpriteWithoutQuad")) return this;
    // Here z serves as both atlas index and z order. The list stays ordered by index: with 0, 3
    // and 7 present, z 5 goes in before 7.
    child->setAtlasIndex(z);
    auto it =
        std::find_if(_descendants.begin(), _descendants.end(), [z](Sprite* s) { return s->getAtlasIndex() >= z; });
    _descendants.insert(it, child);
    // The base version is called on purpose, as the batch's own addChild would append a quad. The
    // flag is cleared afterwards so that sorting does not renumber the indices given here. The
    // batch is returned even when the child was refused.
    Node::addChild(child, z, aTag);
    _reorderChildDirty = false;
    return this;
}

// --------------------------------------------------------------- drawing

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // A batch made by the scripts' "new" has no atlas until an init runs.
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0) return;
    // Transforms are updated before the command is queued, so that the sprites' changes are in the
    // atlas by then.
    for (Node* child : _children) child->updateTransform();
    queueBatchCommand(renderer, transform, flags);
}

}  // namespace cairn
