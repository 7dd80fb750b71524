/*
 * Draws ribbons behind moving particles. The trail class gives each followed node a chain, a ring
 * of elements whose head stays on the node while older elements stay behind it. The render owns
 * one trail plus a stock of nodes, built in prepare() to match the particle quota. While drawing,
 * it moves a node to each active particle's position; updateRender() then lets the chains catch up
 * with their nodes, and expiry takes the node off the trail. unPrepare() has to run before the
 * stock is freed, because particles hold raw pointers into it.
 */
#include "particle3d/PURibbonTrail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "base/Mat4.h"
#include "scene2d/Node.h"

namespace cairn {

namespace {

float puRibbonTrailClamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

// ---- trail ------------------------------------------------------------------

PURibbonTrail::PURibbonTrail(const std::string& name, const std::string& textureFile, size_t maxElements,
                             size_t chainCount, bool texCoordsEnabled, bool vertexColoursEnabled)
    : PUBillboardChain(name, textureFile, maxElements, 0, texCoordsEnabled, vertexColoursEnabled, true) {
    // The base was given 0 chains, so the setChainCount() call below starts from nothing: it sizes
    // the per-chain arrays of this class and puts the new chains on the free list.
    setTrailLength(100.0f);
    setChainCount(chainCount);
    setTexCoordDirection(1);
}

// Both bounds are tested because setChainCount() lets the base change _chainCount before the
// arrays here are resized. The width array stands for the other per-chain arrays, which are
// resized together with it.
bool PURibbonTrail::chainInRange(size_t chain) const { return chain < _chainCount && chain < _initialWidths.size(); }

// The element length depends on the element count, so it is derived again: a trail of 100 steps by
// 5 with 20 elements and by 10 with 10. The rings wrap at the element count, so the old contents
// are dropped and each followed node starts afresh.
void PURibbonTrail::setMaxElements(size_t maxElements) {
    PUBillboardChain::setMaxElements(maxElements);
    setTrailLength(_trailLength);
    restartAllTrails();
}

void PURibbonTrail::setChainCount(size_t chainCount) {
    const size_t old = _chainCount;
    PUBillboardChain::setChainCount(chainCount);
    // The base kept its old count, so the arrays and the free list here must keep matching that.
    if (_chainCount != chainCount) return;  // refused
    _initialColours.resize(chainCount, Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    _colourChanges.resize(chainCount, Vec4(0.0f, 0.0f, 0.0f, 0.0f));
    _initialWidths.resize(chainCount, 10.0f);
    _widthChanges.resize(chainCount, 0.0f);
    if (old > chainCount) {
        // Chains past the new end must not be handed out again.
        _freeChains.erase(
            std::remove_if(_freeChains.begin(), _freeChains.end(), [chainCount](size_t c) { return c >= chainCount; }),
            _freeChains.end());
    } else {
        // New chains go in at the front while addNode() takes from the back, so low numbers are
        // used first: growing from 0 to 3 gives the list 2, 1, 0, and chain 0 goes out first.
        for (size_t i = old; i < chainCount; ++i) _freeChains.insert(_freeChains.begin(), i);
    }
    restartAllTrails();
}

// A chain that a node still follows cannot stay empty, since advanceTrail() skips empty rings and
// the trail would stop for good. It is therefore started again at the node.
void PURibbonTrail::resetChain(size_t chain) {
    PUBillboardChain::resetChain(chain);
    for (size_t k = 0; k < _trackedNodes.size(); ++k)
        if (_nodeChains[k] == chain) restartTrail(chain, _trackedNodes[k]);
}

// Ignores null and nodes already followed, so a node never holds two chains. When the free list is
// empty the node is logged and gets no trail.
void PURibbonTrail::addNode(Node* node) {
    if (!node || _chainOfNode.count(node)) return;
    if (_freeChains.empty()) {
        log("ribbon trail: no free chain for another node");
        return;
    }
    const size_t chain = _freeChains.back();
    _freeChains.pop_back();
    // _nodeChains and _trackedNodes run in parallel: entry k of one belongs to entry k of the
    // other. Both have to grow and shrink together.
    _nodeChains.push_back(chain);
    _chainOfNode[node] = chain;
    restartTrail(chain, node);
    _trackedNodes.push_back(node);
}

void PURibbonTrail::removeNode(Node* node) {
    auto it = std::find(_trackedNodes.begin(), _trackedNodes.end(), node);
    if (it == _trackedNodes.end()) return;
    const size_t k = static_cast<size_t>(it - _trackedNodes.begin());
    const size_t chain = _nodeChains[k];
    // The base version is called on purpose: the override in this class would find the node still
    // tracked and start its trail again.
    PUBillboardChain::resetChain(chain);
    // The chain goes to the back of the list, so the next node added takes it first.
    _freeChains.push_back(chain);
    _trackedNodes.erase(it);
    _nodeChains.erase(_nodeChains.begin() + static_cast<std::ptrdiff_t>(k));
    _chainOfNode.erase(node);
}

// SEGMENT_EMPTY means that the node is not followed.
size_t PURibbonTrail::getChainIndexOf(Node* node) const {
    auto it = _chainOfNode.find(node);
    return it == _chainOfNode.end() ? SEGMENT_EMPTY : it->second;
}

// Spreads the length over the elements, with 0 elements giving a step of 0 instead of a division
// by zero. The square is kept so that advanceTrail() can compare distances without a square root.
void PURibbonTrail::setTrailLength(float length) {
    _trailLength = length;
    _elementLength = _maxElements ? length / static_cast<float>(_maxElements) : 0.0f;
    _squaredElementLength = _elementLength * _elementLength;
}

// Applies to elements laid from now on; those already in the ring keep their colour. A chain out
// of range is ignored.
void PURibbonTrail::setInitialColour(size_t chain, const Vec4& colour) {
    if (chainInRange(chain)) _initialColours[chain] = colour;
}

void PURibbonTrail::setInitialColour(size_t chain, float r, float g, float b, float a) {
    setInitialColour(chain, Vec4(r, g, b, a));
}

void PURibbonTrail::setColourChange(size_t chain, const Vec4& valuePerSecond) {
    if (!chainInRange(chain)) return;
    _colourChanges[chain] = valuePerSecond;
    refreshFadeFlag();
}

void PURibbonTrail::setColourChange(size_t chain, float r, float g, float b, float a) {
    setColourChange(chain, Vec4(r, g, b, a));
}

void PURibbonTrail::setInitialWidth(size_t chain, float width) {
    if (chainInRange(chain)) _initialWidths[chain] = width;
}

// The change is subtracted from the width, so a positive value narrows the ribbon and a negative
// one widens it.
void PURibbonTrail::setWidthChange(size_t chain, float widthDeltaPerSecond) {
    if (!chainInRange(chain)) return;
    _widthChanges[chain] = widthDeltaPerSecond;
    refreshFadeFlag();
}

// Looks through all chains again, because setting one chain's change to zero says nothing about
// the others. With no change left anywhere, update() skips the fade work.
void PURibbonTrail::refreshFadeFlag() {
    _needsFade = false;
    for (size_t i = 0; i < _chainCount && i < _widthChanges.size(); ++i) {
        if (_widthChanges[i] != 0.0f || !(_colourChanges[i] == Vec4(0.0f, 0.0f, 0.0f, 0.0f))) {
            _needsFade = true;
            return;
        }
    }
}

Vec3 PURibbonTrail::positionOf(Node* node) const {
    // Chains are drawn in world space (the particle programs apply no model
    // matrix), so a node placed in the parent's space is taken out of it.
    Vec3 p = node->getPosition3D();
    // The fourth argument of 1 makes the matrix's translation count, as a position needs. Without
    // a parent node the position is used as it is.
    if (_parentNode) {
        Vec3 out;
        _parentNode->getNodeToWorldTransform().transformVector(p.x, p.y, p.z, 1.0f, &out);
        p = out;
    }
    return p;
}

// Empties the ring and lays two equal elements at the node. Two are needed because advanceTrail()
// moves the head and measures from the element after it, which serves as the fixed anchor.
void PURibbonTrail::restartTrail(size_t chain, Node* node) {
    if (!chainInRange(chain) || !node) return;
    _rings[chain].head = _rings[chain].tail = SEGMENT_EMPTY;
    const ChainElement e(positionOf(node), _initialWidths[chain], 0.0f, _initialColours[chain],
                         node->getRotationQuat());
    pushElement(chain, e);
    pushElement(chain, e);
}

void PURibbonTrail::restartAllTrails() {
    for (size_t k = 0; k < _trackedNodes.size(); ++k) restartTrail(_nodeChains[k], _trackedNodes[k]);
}

void PURibbonTrail::update(float deltaTime) {
    if (_needsFade) {
        if (_fadeAccumulator > 0.5f) {
            applyFade(deltaTime);
            _fadeAccumulator = 0.0f;
        }
        _fadeAccumulator += deltaTime;
    }
    for (const auto& entry : _chainOfNode) advanceTrail(entry.second, const_cast<Node*>(entry.first));
}

// Walks from the element after the head to the tail, leaving the head as it was laid. Width stops
// at 0 and has no upper limit, while colour channels stay within 0 to 1.
void PURibbonTrail::applyFade(float deltaTime) {
    for (size_t c = 0; c < _rings.size() && c < _widthChanges.size(); ++c) {
        const ChainRing& r = _rings[c];
        if (r.head == SEGMENT_EMPTY || r.head == r.tail) continue;
        // One past the tail, where the walk stops. With 20 slots, head 18 and tail 1 this is 2,
        // and the walk visits 19, 0 and 1. In a full ring it equals the head, so the walk still
        // ends.
        const size_t last = (r.tail + 1) % _maxElements;
        for (size_t e = (r.head + 1) % _maxElements; e != last; e = (e + 1) % _maxElements) {
            ChainElement& el = _elements[r.first + e];
            el.width = std::max(0.0f, el.width - deltaTime * _widthChanges[c]);
            const Vec4 col = el.colour - _colourChanges[c] * deltaTime;
            el.colour = Vec4(puRibbonTrailClamp01(col.x), puRibbonTrailClamp01(col.y), puRibbonTrailClamp01(col.z),
                             puRibbonTrailClamp01(col.w));
        }
    }
    _vertexContentDirty = true;
}

// Brings the chain up to the node's position, laying elements one step apart. With a step of 5, an
// anchor at 0 and the node at 12, the first pass fixes the head at 5 and pushes a new one at 12;
// the second fixes that one at 10 and pushes another at 12. The gap is then 2 and the loop ends
// with 12, 10, 5, 0.
void PURibbonTrail::advanceTrail(size_t chain, Node* node) {
    if (!chainInRange(chain) || !node || _maxElements < 2) return;
    const Vec3 newPos = positionOf(node);
    // Bounded: each pass lays one element, and more than a full ring of them
    // only overwrites what the ring already dropped.
    for (size_t pass = 0; pass <= _maxElements + 1; ++pass) {
        ChainRing& r = _rings[chain];
        if (r.head == SEGMENT_EMPTY) return;
        ChainElement& head = _elements[r.first + r.head];
        const ChainElement& next = _elements[r.first + (r.head + 1) % _maxElements];
        Vec3 diff = newPos - next.position;
        float sq = diff.lengthSquared();
        bool done = false;
        // Less than one step from the anchor: the head just follows the node and no element is
        // used up.
        if (sq < _squaredElementLength) {
            head.position = newPos;
            done = true;
        } else {
            // Fixes the old head exactly one step from the anchor, towards the node, before a new
            // head takes over.
            head.position = next.position + diff * (_elementLength / std::sqrt(sq));
            pushElement(chain, ChainElement(newPos, _initialWidths[chain], 0.0f, _initialColours[chain],
                                            node->getRotationQuat()));
            // The reference still names the element just fixed, not the one pushed, so this is the
            // distance left to cover.
            diff = newPos - head.position;
            sq = diff.lengthSquared();
            done = sq <= _squaredElementLength;
        }
        // In a full ring the last segment shrinks as the first one grows, so the ribbon keeps its
        // length and the tail glides instead of jumping. With a step of 5 and a head gap of 2, the
        // last segment is set to 3.
        if ((r.tail + 1) % _maxElements == r.head) {
            ChainElement& tail = _elements[r.first + r.tail];
            const ChainElement& before = _elements[r.first + (r.tail == 0 ? _maxElements - 1 : r.tail - 1)];
            const Vec3 td = tail.position - before.position;
            const float tdLen = td.length();
            // After a restart the last two elements can share one position; the test avoids
            // dividing by a zero length.
            if (tdLen > 1e-6f) tail.position = before.position + td * ((_elementLength - std::sqrt(sq)) / tdLen);
        }
        if (done) break;
    }
    _vertexContentDirty = true;
}

// The render asks for visibility on each draw, so the flag lets only a real change through to the
// trail. Showing starts a new ribbon at the node, and hiding frees its chain.
void PURibbonTrailVisualData::setVisible(bool visible) {
    if (!trail) return;
    if (visible && !addedToTrail) {
        trail->addNode(node);
        addedToTrail = true;
    } else if (!visible && addedToTrail) {
        trail->removeNode(node);
        addedToTrail = false;
    }
}

// ---- render -----------------------------------------------------------------

PURibbonTrailRender* PURibbonTrailRender::create(const std::string& texFile) {
    // Only stores the texture name; the trail needs a system and is built in prepare(). The result
    // is autoreleased, so a caller that keeps it has to retain it.
    auto* r = new (std::nothrow) PURibbonTrailRender();
    if (!r) return nullptr;
    r->_textureFile = texFile;
    r->autorelease();
    return r;
}

// The system retains its render, so a render that dies here has no live
// system to detach from: only what the render owns is freed.
PURibbonTrailRender::~PURibbonTrailRender() { releaseTrail(); }

void PURibbonTrailRender::releaseTrail() {
    if (_trail) _trail->setParentNode(nullptr);
    delete _trail;
    _trail = nullptr;
    // _freeVisualData holds a subset of the same pointers, so it is cleared without a second
    // release.
    for (auto* data : _allVisualData) data->release();
    _allVisualData.clear();
    _freeVisualData.clear();
    if (_childNode) {
        _childNode->removeAllChildren();
        if (_childNode->getParent()) _childNode->removeFromParentAndCleanup(true);
        // Balances the retain() in prepare(); removing the node from its parent gives up only the
        // parent's hold.
        _childNode->release();
        _childNode = nullptr;
    }
}

// The flag tells prepare() to use this length in place of the system's default height.
void PURibbonTrailRender::setTrailLength(float length) {
    _trailLength = length;
    _trailLengthSet = true;
}

void PURibbonTrailRender::setTrailWidth(float width) {
    _trailWidth = width;
    _trailWidthSet = true;
}

void PURibbonTrailRender::prepare() {
    auto* system = _particleSystem ? _particleSystem->asPUParticleSystem3D() : nullptr;
    if (!system) return;
    system->addListener(this);
    _quota = system->getParticleQuota();
    // The node is placed beside the system, under the same parent. If the system has no parent
    // yet, nothing is built and a later prepare() can try again.
    if (!_childNode) {
        Node* parent = system->getParent();
        if (parent) {
            _childNode = Node::create();
            _childNode->retain();
            parent->addChild(_childNode);
        }
    }
    if (!_childNode || _trail) return;
    _trail = new PURibbonTrail("ribbon trail", _textureFile, 20, 1, true, true);
    // The constructor's sizes are provisional. The real chain count has to be set before the loop
    // below, because the per-chain setters ignore a chain that is out of range.
    _trail->setChainCount(_quota);
    _trail->setMaxElements(_maxChainElements);
    _trail->setTrailLength(_rendererScale.y * (_trailLengthSet ? _trailLength : system->getDefaultHeight()));
    _trail->setVertexColours(_useVertexColours);
    const float width = _rendererScale.x * (_trailWidthSet ? _trailWidth : system->getDefaultWidth());
    // Creates one node and one visual data entry per particle of the quota. None is followed yet;
    // that happens when a particle first claims an entry.
    for (size_t i = 0; i < _quota; ++i) {
        Node* node = Node::create();
        _childNode->addChild(node);
        auto* data = new PURibbonTrailVisualData(node, _trail, i);
        _allVisualData.push_back(data);
        _freeVisualData.push_back(data);
        if (_randomInitialColour) {
            const float scale = 1.0f / 2147483648.0f;
            const float r = static_cast<float>(rand()) * scale;
            const float g = static_cast<float>(rand()) * scale;
            const float b = static_cast<float>(rand()) * scale;
            _trail->setInitialColour(i, r, g, b, 1.0f);
        } else {
            _trail->setInitialColour(i, _initialColour);
        }
        _trail->setColourChange(i, _colourChange);
        _trail->setInitialWidth(i, width);
    }
    _trail->setParentNode(_childNode);
    _trail->setDepthTest(_depthTest);
    _trail->setDepthWrite(_depthWrite);
}

void PURibbonTrailRender::unPrepare() {
    auto* system = _particleSystem ? _particleSystem->asPUParticleSystem3D() : nullptr;
    if (!system || !_trail || !_childNode) return;
    system->removeListener(this);
    // Pooled particles would reach the visual data deleted below on their
    // next life.
    auto clear = [](ParticlePool& pool) {
        for (Particle3D* p : pool.getActiveDataList()) static_cast<PUParticle3D*>(p)->renderData = nullptr;
        for (Particle3D* p : pool.getFreeDataList()) static_cast<PUParticle3D*>(p)->renderData = nullptr;
    };
    // Particles from emitted emitters and systems draw on the same stock of visual data, so their
    // pools are cleared too, and all of this comes before releaseTrail().
    clear(system->getParticlePool());
    for (auto& entry : system->getEmittedEmitterPools()) clear(entry.second);
    for (auto& entry : system->getEmittedSystemPools()) clear(entry.second);
    releaseTrail();
}

void PURibbonTrailRender::updateTrailNodes(ParticlePool& pool) {
    for (Particle3D* base : pool.getActiveDataList()) {
        auto* p = static_cast<PUParticle3D*>(base);
        auto* data = static_cast<PURibbonTrailVisualData*>(p->renderData);
        // A particle claims its entry when it is first seen active and keeps it through later
        // lives. Once the stock is used up, further particles are left without a ribbon.
        if (!data && !_freeVisualData.empty()) {
            data = _freeVisualData.back();
            _freeVisualData.pop_back();
            p->renderData = data;
        }
        if (!data) continue;
        // Particle positions are world positions; the node lives in the
        // child node's space.
        Vec3 local = p->position;
        if (_childNode)
            _childNode->getWorldToNodeTransform().transformVector(p->position.x, p->position.y, p->position.z, 1.0f,
                                                                  &local);
        // The node has to be moved before setVisible(true), which starts the ribbon at the node's
        // position; in the other order it would start where the node last stood.
        data->node->setPosition3D(local);
        if (p->particleKind == PUParticle3D::PT_VISUAL && p->hasOwnDimensions)
            _trail->setInitialWidth(data->index, p->width);
        data->setVisible(true);
    }
}

void PURibbonTrailRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
    auto* system = particleSystem ? particleSystem->asPUParticleSystem3D() : nullptr;
    if (!_isVisible || !_trail || !system) return;
    bool any = false;
    if (!system->getParticlePool().empty()) {
        updateTrailNodes(system->getParticlePool());
        any = true;
    }
    for (auto* pools : {&system->getEmittedEmitterPools(), &system->getEmittedSystemPools()}) {
        if (pools->empty()) continue;
        any = true;
        for (auto& entry : *pools)
            if (!entry.second.empty()) updateTrailNodes(entry.second);
    }
    // One draw serves all pools, since their particles share a single trail. The node positions
    // written above are read by the next _trail->update().
    if (any) _trail->render(renderer, transform, particleSystem);
}

void PURibbonTrailRender::updateRender(PUParticle3D* /*particle*/, float deltaTime, bool firstParticle) {
    // The system calls this for every live particle; the trail moves once a
    // frame, on the first.
    if (_trail && firstParticle) _trail->update(deltaTime);
}

void PURibbonTrailRender::notifyRescaled(const Vec3& scale) {
    PURender::notifyRescaled(scale);
    // Before prepare() there is no trail to rescale; prepare() applies _rendererScale when it
    // builds one.
    if (!_trail) return;
    _trail->setTrailLength(scale.y * _trailLength);
    for (size_t i = 0; i < _trail->getChainCount(); ++i) _trail->setInitialWidth(i, scale.x * _trailWidth);
}

// Copies settings but no trail or nodes, so the clone needs a prepare() of its own.
PURender* PURibbonTrailRender::clone() {
    PURibbonTrailRender* r = create(_textureFile);
    if (r) copyAttributesTo(r);
    return r;
}

void PURibbonTrailRender::copyAttributesTo(PURender* render) {
    PURender::copyAttributesTo(render);
    auto* r = dynamic_cast<PURibbonTrailRender*>(render);
    // A render of another kind receives only the attributes of the base class.
    if (!r) return;
    r->_useVertexColours = _useVertexColours;
    r->_maxChainElements = _maxChainElements;
    r->_trailLength = _trailLength;
    r->_trailWidth = _trailWidth;
    r->_randomInitialColour = _randomInitialColour;
    r->_initialColour = _initialColour;
    r->_colourChange = _colourChange;
    r->_trailLengthSet = true;
    r->_trailWidthSet = true;
}

// Nothing happens at emission, because updateTrailNodes() gives the particle its entry at the next
// draw.
void PURibbonTrailRender::particleEmitted(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* /*particle*/) {}

// Ends the ribbon and frees its chain at once. The entry stays on the particle for its next life.
void PURibbonTrailRender::particleExpired(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle) {
    if (particle && particle->renderData)
        static_cast<PURibbonTrailVisualData*>(particle->renderData)->setVisible(false);
}

}  // namespace cairn
