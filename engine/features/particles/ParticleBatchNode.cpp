/*
 * Packs the quads of its child particle systems end to end into one texture atlas and queues one
 * batch command to draw them. Adding a child checks the atlas for room, places the child by z,
 * opens its range of quads and links it to the batch last. Child order and atlas order have to
 * agree, so adding, removing and reordering renumber the children through updateAllAtlasIndexes.
 * Nothing here fills a quad with particle data; the code only moves, clears and counts quads. Both
 * addChild overloads take particle systems alone, which the static_casts on _children rely on.
 */
#include "particles/ParticleBatchNode.h"

#include <algorithm>

#include "base/Log.h"
#include "director/Director.h"
#include "particles/ParticleSystem.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(ParticleBatchNode, "draws its particle systems' quads in its own draw, wherever they fly");

// Null when the atlas cannot be made. On success the batch is autoreleased, so a caller that wants
// to keep it must retain it or add it to a parent.
ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* batch = new ParticleBatchNode();
    if (batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& imageFile, int capacity) {
    auto* batch = new ParticleBatchNode();
    if (batch->initWithFile(imageFile, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

ParticleBatchNode::ParticleBatchNode() = default;

ParticleBatchNode::~ParticleBatchNode() {
    // A child that outlives the batch (someone else holds it) must not keep
    // a pointer to it: it gets its own quads back.
    for (Node* child : _children)
        if (child->getReferenceCount() > 1) static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity) {
    if (!initAtlas(texture, capacity)) {
        log("ParticleBatchNode: no atlas for %d quads", capacity);
        return false;
    }
    // A child is a whole system, not a quad, so the list starts with far fewer slots than the
    // atlas: a capacity of 500 reserves 64, a capacity of 10 reserves 10.
    _children.reserve(static_cast<ssize_t>(std::min(capacity, 64)));
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    return true;
}

bool ParticleBatchNode::initWithFile(const std::string& imageFile, int capacity) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(imageFile);
    return initWithTexture(texture, capacity);
}

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // The batch command draws the atlas's texture: without one, nothing.
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0 || !_textureAtlas->getTexture()) return;
    queueBatchCommand(renderer, transform, flags);
}

// Grows to exactly the size needed, with no slack. With 400 quads used of 500, extra = 250 needs
// 650: the atlas is resized to 650 and the 150 slots from 500 on are emptied. kMaxQuads is tested
// only when growth is needed.
bool ParticleBatchNode::reserveQuads(int64_t extra) {
    if (!_textureAtlas) {
        log("ParticleBatchNode: no atlas (the batch was never initialised)");
        return false;
    }
    // Summed in 64 bits, so a large total plus a large extra cannot wrap and slip past the limit.
    const int64_t needed = _textureAtlas->getTotalQuads() + extra;
    if (needed <= _textureAtlas->getCapacity()) return true;
    if (needed > kMaxQuads) {
        log("ParticleBatchNode: the atlas cannot grow to %lld quads (at most %d)", static_cast<long long>(needed),
            kMaxQuads);
        return false;
    }
    const int64_t oldCapacity = _textureAtlas->getCapacity();
    if (!_textureAtlas->resizeCapacity(needed)) {
        log("ParticleBatchNode: the atlas cannot grow to %lld quads", static_cast<long long>(needed));
        return false;
    }
    // The new slots hold nothing meaningful until a child writes them, so they start as empty
    // quads.
    _textureAtlas->fillWithEmptyQuadsFromIndex(oldCapacity, needed - oldCapacity);
    return true;
}

void ParticleBatchNode::addChild(Node* child, int zOrder, int tag) {
    // The cast also yields null for a null child, so that is refused here as well.
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (!system) {
        log("ParticleBatchNode::addChild: only particle systems can be batched");
        return;
    }
    addChildByTagOrName(system, zOrder, tag, "", true);
}

void ParticleBatchNode::addChild(Node* child, int zOrder, const std::string& name) {
    auto* system = dynamic_cast<ParticleSystem*>(child);
    if (!system) {
        log("ParticleBatchNode::addChild: only particle systems can be batched");
        return;
    }
    // The tag 0 is a placeholder: with setTag false only the name is stored and the child's tag
    // stays as it was.
    addChildByTagOrName(system, zOrder, 0, name, false);
}

// The checks come before any change, so a refused child leaves the list, the atlas and the child's
// parent untouched.
void ParticleBatchNode::addChildByTagOrName(ParticleSystem* child, int z, int tag, const std::string& name,
                                            bool setTag) {
    if (!canAdopt(child, "ParticleBatchNode::addChild")) return;
    if (child->getTotalParticles() < 0 || !reserveQuads(child->getTotalParticles())) {
        log("ParticleBatchNode::addChild: the atlas has no room for %d more quads", child->getTotalParticles());
        return;
    }
    // The first child decides the blend function for the whole batch, replacing one set earlier.
    // This happens again for the next child added after the batch has been emptied.
    if (_children.empty()) setBlendFunc(child->getBlendFunc());

    // After every child of the same z: equal z keep their insertion order.
    ssize_t pos = 0;
    while (pos < _children.size() && _children.at(pos)->getLocalZOrder() <= z) ++pos;
    _children.insert(pos, child);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->_setLocalZOrder(z);
    child->setParent(this);
    _transformUpdated = true;
    // A batch that is already running has to bring the new child into the running state itself.
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }

    // The new range starts where the previous child's ends: a previous child at 100 with 50
    // particles puts this one at 150. The first child starts at 0.
    int atlasIndex = 0;
    if (pos > 0) {
        auto* previous = static_cast<ParticleSystem*>(_children.at(pos - 1));
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    // The range is opened before setBatchNode, so the child already has its atlas index when it is
    // linked.
    insertChild(child, atlasIndex);
    child->setBatchNode(this);
}

// An index equal to the total is valid and appends. The final renumbering covers systems in the
// child list, which is why addChildByTagOrName inserts the child there first.
bool ParticleBatchNode::insertChild(ParticleSystem* system, int index) {
    if (!system) {
        log("ParticleBatchNode::insertChild: no system given");
        return false;
    }
    if (!_textureAtlas || index < 0 || index > _textureAtlas->getTotalQuads()) {
        log("ParticleBatchNode::insertChild: atlas index %d is outside 0..%lld", index,
            static_cast<long long>(_textureAtlas ? _textureAtlas->getTotalQuads() : 0));
        return false;
    }
    const int n = system->getTotalParticles();
    if (n < 0 || !reserveQuads(n)) return false;
    system->setAtlasIndex(index);
    if (index + n != _textureAtlas->getTotalQuads()) _textureAtlas->moveQuadsFromIndex(index, index + n);
    _textureAtlas->increaseTotalQuadsWith(n);
    updateAllAtlasIndexes();
    return true;
}

// The quads go first, while the system's atlas index still describes its range. The system is
// unlinked before Node::removeChild, which may drop the last reference to it.
void ParticleBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    if (child->getHolder() != this) {
        log("ParticleBatchNode::removeChild: not a child of this batch");
        return;
    }
    auto* system = static_cast<ParticleSystem*>(child);
    if (_textureAtlas) {
        // Clamped to the used quads: a script may have moved the index.
        const int64_t total = _textureAtlas->getTotalQuads();
        const int64_t index = std::clamp<int64_t>(system->getAtlasIndex(), 0, total);
        // With 300 quads used, index 280 and 50 particles, only 20 quads are removed.
        const int64_t amount = std::clamp<int64_t>(system->getTotalParticles(), 0, total - index);
        _textureAtlas->removeQuadsAtIndex(index, amount);
        // Removal closes the gap and lowers the total, leaving stale copies behind the end. Taking
        // 100 from 300 empties the slots 200 to 299.
        _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->getTotalQuads(), amount);
    }
    system->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
    updateAllAtlasIndexes();
}

// The index counts children, not quads.
void ParticleBatchNode::removeChildAtIndex(int index, bool doCleanup) {
    if (index < 0 || index >= _children.size()) {
        log("ParticleBatchNode::removeChildAtIndex: index %d is outside 0..%lld", index,
            static_cast<long long>(_children.size()) - 1);
        return;
    }
    removeChild(_children.at(index), doCleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool doCleanup) {
    // Unlinked while the children are surely alive; the base call may release them.
    for (Node* child : _children) static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(doCleanup);
    if (_textureAtlas) _textureAtlas->removeAllQuads();
}

// Moves the child in the list and its block of quads in the atlas, so both keep the same order.
// The new z is stored even when the position does not change.
void ParticleBatchNode::reorderChild(Node* child, int zOrder) {
    // A system only linked here is in no list: reordering it would move
    // another in its place.
    if (!child || child->getHolder() != this) {
        log("ParticleBatchNode::reorderChild: not a child of this batch");
        return;
    }
    if (zOrder == child->getLocalZOrder()) return;
    auto* system = static_cast<ParticleSystem*>(child);
    if (!_children.empty()) {
        int oldIndex = 0, newIndex = 0;
        getCurrentIndex(&oldIndex, &newIndex, child, zOrder);
        if (oldIndex != newIndex) {
            // Held across the erase, because the list's reference may be the last one.
            child->retain();
            _children.erase(oldIndex);
            _children.insert(newIndex, child);
            child->release();
            // Read before the renumbering overwrites it: the quad move needs both the old and the
            // new start. For children of 10, 20 and 30 particles, sending the first to the back
            // moves 10 quads from 0 to 50.
            const int oldAtlasIndex = system->getAtlasIndex();
            updateAllAtlasIndexes();
            if (_textureAtlas)
                _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(), system->getAtlasIndex());
            system->updateWithNoTime();
        }
    }
    child->_setLocalZOrder(zOrder);
}

// Finds the child's present position and the one to insert at after it has been erased. The new
// place is before the first node with a greater z, less one if the child stood ahead of it. For z
// values 0, 1, 2, 3, giving the first child z 2 finds node 3, and minusOne makes that 2.
void ParticleBatchNode::getCurrentIndex(int* oldIndex, int* newIndex, Node* child, int z) {
    bool foundCurrent = false;
    bool foundNew = false;
    int minusOne = 0;
    const int count = static_cast<int>(_children.size());
    for (int i = 0; i < count; ++i) {
        Node* node = _children.at(i);
        if (node->getLocalZOrder() > z && !foundNew) {
            *newIndex = i;
            foundNew = true;
            if (foundCurrent) break;
        }
        if (child == node) {
            *oldIndex = i;
            foundCurrent = true;
            if (!foundNew) minusOne = -1;
            if (foundNew) break;
        }
    }
    if (!foundNew) *newIndex = count;
    *newIndex += minusOne;
}

// A running sum over the children: totals of 100, 50 and 200 give the indexes 0, 100 and 150. It
// changes only the indexes, so callers must move the quads themselves.
void ParticleBatchNode::updateAllAtlasIndexes() {
    int index = 0;
    for (Node* child : _children) {
        auto* system = static_cast<ParticleSystem*>(child);
        system->setAtlasIndex(index);
        index += system->getTotalParticles();
    }
}

// With all four corners at one point the quad covers no area, so it shows nothing while keeping
// its slot. The bound is the capacity, so a slot past the used quads is accepted too.
void ParticleBatchNode::disableParticle(int particleIndex) {
    if (!_textureAtlas || particleIndex < 0 || particleIndex >= _textureAtlas->getCapacity()) return;
    V3F_C4B_T2F_Quad* quad = _textureAtlas->getQuads() + particleIndex;
    quad->br.vertices.x = quad->br.vertices.y = 0.0f;
    quad->tr.vertices.x = quad->tr.vertices.y = 0.0f;
    quad->tl.vertices.x = quad->tl.vertices.y = 0.0f;
    quad->bl.vertices.x = quad->bl.vertices.y = 0.0f;
}

void ParticleBatchNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) {
        log("ParticleBatchNode::setTexture: no atlas (the batch was never initialised)");
        return;
    }
    _textureAtlas->setTexture(texture);
    // Only the premultiplied default is swapped, so a custom blend function survives a texture
    // change. A later premultiplied texture does not switch it back.
    if (texture && !texture->hasPremultipliedAlpha() && _blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

}  // namespace cairn
