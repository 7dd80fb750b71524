/*
 * Provides the generic 3D particle system: a pool of particles, an emitter, a render and a list of
 * affectors. While running, update walks the active particles with the pool's cursor and passes
 * each one to the emitter and then to the affectors; draw hands the whole system to the render.
 * The pool moves particles between an active and a free list without allocating, and the cursor is
 * kept so that the current particle can be released during the walk. Emitter, render and affectors
 * are reference counted, but particles are not.
 */
#include "particle3d/ParticleSystem3D.h"

#include "base/Log.h"

namespace cairn {

CAIRN_DRAWN_RECT_UNKNOWN(ParticleSystem3D, "draws 3D particles wherever they fly, off the plane");

Particle3D* ParticlePool::firstActive() {
    _restartAtBegin = false;
    _cursor = _activeList.begin();
    return _cursor == _activeList.end() ? nullptr : *_cursor;
}

// After the first particle was released there is no previous element to step from, so the walk
// resumes at the new beginning of the list.
Particle3D* ParticlePool::nextActive() {
    if (_restartAtBegin) {
        _restartAtBegin = false;
        _cursor = _activeList.begin();
        return _cursor == _activeList.end() ? nullptr : *_cursor;
    }
    if (_cursor == _activeList.end()) return nullptr;
    ++_cursor;
    return _cursor == _activeList.end() ? nullptr : *_cursor;
}

// Takes the particle at the front of the free list and appends it to the active one, so a walk
// still in progress reaches it too. Returns null when the pool is exhausted; it never grows by
// itself.
Particle3D* ParticlePool::acquireData() {
    if (_freeList.empty()) return nullptr;
    _activeList.splice(_activeList.end(), _freeList, _freeList.begin());
    return _activeList.back();
}

// Steps the cursor back so that nextActive lands on the particle after the released one. With A,
// B, C active, releasing B puts the cursor on A and the next step gives C; releasing A sets the
// restart flag and the next step gives B. Call it at most once per step, as a second call in
// mid-list would release the previous particle.
void ParticlePool::releaseCurrentData() {
    if (_restartAtBegin || _cursor == _activeList.end()) return;
    const bool wasFirst = _cursor == _activeList.begin();
    // Found before the splice: list iterators stay valid when their element moves, so _cursor
    // would otherwise go on into the free list.
    auto previous = wasFirst ? _activeList.end() : std::prev(_cursor);
    _freeList.splice(_freeList.end(), _activeList, _cursor);
    if (wasFirst) {
        _cursor = _activeList.end();
        _restartAtBegin = true;
    } else {
        _cursor = previous;
    }
}

void ParticlePool::releaseAllData() {
    _freeList.splice(_freeList.end(), _activeList);
    _cursor = _activeList.begin();
    _restartAtBegin = false;
}

// Ignores null but does not look for duplicates. A particle must be added only once, because
// deleteAllData deletes every entry.
void ParticlePool::addFreeData(Particle3D* particle) {
    if (particle) _freeList.push_back(particle);
}

// Active particles are moved to the free list first, so this deletes them as well; no pointer to a
// pooled particle may be used afterwards.
void ParticlePool::deleteAllData() {
    releaseAllData();
    for (Particle3D* p : _freeList) delete p;
    _freeList.clear();
}

void Particle3DEmitter::updateEmitter(Particle3D* /*particle*/, float /*deltaTime*/) {}
void Particle3DEmitter::emit(int /*count*/) {}
void Particle3DAffector::updateAffector(Particle3D* /*particle*/, float /*deltaTime*/) {}

namespace {
constexpr int kParticleSystem3DGLBack = 0x0405;
}

Particle3DRender::Particle3DRender() {
    _stateBlock = RenderState::StateBlock::create();
    if (_stateBlock) {
        // Balanced by the release in the destructor. The face side set below has no effect while
        // culling is off.
        _stateBlock->retain();
        _stateBlock->setCullFace(false);
        _stateBlock->setCullFaceSide(kParticleSystem3DGLBack);
        _stateBlock->setDepthTest(false);
        _stateBlock->setDepthWrite(false);
        _stateBlock->setBlend(true);
    }
}

Particle3DRender::~Particle3DRender() {
    if (_stateBlock) _stateBlock->release();
}

void Particle3DRender::setDepthTest(bool isDepthTest) {
    _depthTest = isDepthTest;
    if (_stateBlock) _stateBlock->setDepthTest(isDepthTest);
}

void Particle3DRender::setDepthWrite(bool isDepthWrite) {
    _depthWrite = isDepthWrite;
    if (_stateBlock) _stateBlock->setDepthWrite(isDepthWrite);
}

void Particle3DRender::setBlendFunc(const BlendFunc& blendFunc) {
    if (_stateBlock) _stateBlock->setBlendFunc(blendFunc);
}

// The state block is shared, not duplicated: afterwards a depth or blend change made through
// either render reaches both. Each holds its own reference. If this render has no block the target
// ends up without one, which the setters check for.
void Particle3DRender::copyAttributesTo(Particle3DRender* render) {
    if (!render || render == this) return;
    if (_stateBlock) _stateBlock->retain();
    if (render->_stateBlock) render->_stateBlock->release();
    render->_stateBlock = _stateBlock;
    render->_isVisible = _isVisible;
    render->_rendererScale = _rendererScale;
    render->_depthTest = _depthTest;
    render->_depthWrite = _depthWrite;
}

ParticleSystem3D::ParticleSystem3D() {}

ParticleSystem3D::~ParticleSystem3D() {
    removeAllAffector();
    if (_emitter) _emitter->release();
    if (_render) _render->release();
    // The generic system owns no particles: whoever filled the pool does.
    _particlePool.releaseAllData();
}

// Affectors may release the current particle through the pool, but must not add or remove
// affectors here, since that would invalidate the iteration over _affectors.
void ParticleSystem3D::update(float delta) {
    if (_state != State::RUNNING) return;
    for (Particle3D* p = _particlePool.firstActive(); p; p = _particlePool.nextActive()) {
        if (_emitter) _emitter->updateEmitter(p, delta);
        for (Particle3DAffector* affector : _affectors) affector->updateAffector(p, delta);
    }
}

// The state is not consulted, so particles still alive in a paused or stopped system are drawn.
void ParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (getAliveParticleCount() > 0 && _render) _render->render(renderer, transform, this);
}

void ParticleSystem3D::setBlendFunc(const BlendFunc& blendFunc) { _blend = blendFunc; }

const BlendFunc& ParticleSystem3D::getBlendFunc() const { return _blend; }

// A paused system started this way also goes through notifyStart and scheduling again;
// resumeParticleSystem only changes the state.
void ParticleSystem3D::startParticleSystem() {
    if (_state == State::RUNNING) return;
    if (_render) _render->notifyStart();
    scheduleUpdate();
    _state = State::RUNNING;
}

void ParticleSystem3D::stopParticleSystem() {
    if (_state == State::STOPPED) return;
    if (_render) _render->notifyStop();
    unscheduleUpdate();
    _state = State::STOPPED;
}

void ParticleSystem3D::pauseParticleSystem() {
    // The update stays scheduled while paused; update returns early until the state is RUNNING
    // again.
    if (_state == State::RUNNING) _state = State::PAUSED;
}

void ParticleSystem3D::resumeParticleSystem() {
    if (_state == State::PAUSED) _state = State::RUNNING;
}

void ParticleSystem3D::setEmitter(Particle3DEmitter* emitter) {
    if (!emitter) {
        log("ParticleSystem3D::setEmitter: null emitter refused");
        return;
    }
    if (_emitter == emitter) return;
    emitter->retain();
    if (_emitter) _emitter->release();
    // A plain back pointer without a reference, since a retained one would form a cycle that keeps
    // both alive.
    emitter->_particleSystem = this;
    _emitter = emitter;
}

void ParticleSystem3D::setRender(Particle3DRender* render) {
    if (!render) {
        log("ParticleSystem3D::setRender: null render refused");
        return;
    }
    if (_render == render) return;
    render->retain();
    if (_render) _render->release();
    render->_particleSystem = this;
    _render = render;
}

// An affector already in the list is not added or retained again, so one release on removal is
// enough.
void ParticleSystem3D::addAffector(Particle3DAffector* affector) {
    if (!affector) return;
    for (Particle3DAffector* a : _affectors)
        if (a == affector) return;
    affector->_particleSystem = this;
    affector->retain();
    _affectors.push_back(affector);
}

void ParticleSystem3D::removeAffector(int index) {
    // With two affectors only 0 and 1 are accepted. The sign is tested first, because a negative
    // index cast to size_t would become a huge number.
    if (index < 0 || static_cast<size_t>(index) >= _affectors.size()) {
        log("ParticleSystem3D::removeAffector: index %d outside [0, %zu) refused", index, _affectors.size());
        return;
    }
    Particle3DAffector* affector = _affectors[static_cast<size_t>(index)];
    // Erased before the release, which may destroy the affector, so the list never holds a
    // dangling pointer.
    _affectors.erase(_affectors.begin() + index);
    affector->release();
}

void ParticleSystem3D::removeAllAffector() {
    std::vector<Particle3DAffector*> old;
    // The member list is already empty when the affectors are released, so a destructor that
    // reaches back into this system finds none of them.
    old.swap(_affectors);
    for (Particle3DAffector* a : old) a->release();
}

}  // namespace cairn
