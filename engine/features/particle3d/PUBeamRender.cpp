/*
 * Builds one shared billboard chain object and one visual data object per chain in prepare, then
 * lends those objects to particles through the emission and expiry callbacks. While a particle
 * holds one in renderData, updateRender moves its bend points and render runs a spline through
 * them to place the chain's elements. All beams live in a single PUBillboardChain, so one draw
 * covers them. unPrepare has to clear the renderData pointers before the chain and its data go
 * away, and before prepare an emission finds no free data and does nothing.
 */
#include "particle3d/PUBeamRender.h"

#include <cstdlib>
#include <new>

#include "base/Log.h"

namespace cairn {

namespace {

// Scales by 2 to the power -31, then stretches 0..1 to -1..1, so a rand() of 1073741824 becomes
// 0.5 and returns 0.
float puBeamRenderRandom() { return static_cast<float>(rand()) * (1.0f / 2147483648.0f) * 2.0f - 1.0f; }

}  // namespace

// Hides a beam by giving its elements zero width instead of popping them. The ring stays full, so
// the chain's indices need no refresh and the next emission only has to restore the width.
void PUParticle3DBeamVisualData::setVisible(bool visible, float width) {
    if (!billboardChain) return;
    const size_t n = billboardChain->getMaxElements();
    for (size_t i = 0; i < n; ++i) {
        // Copied, because getElement returns a const reference into the chain's storage. Position,
        // colour and texture coordinate go back unchanged.
        PUBillboardChain::ChainElement e = billboardChain->getElement(chainIndex, i);
        e.width = visible ? width : 0.0f;
        billboardChain->setElement(chainIndex, i, e);
    }
}

PUBeamRender* PUBeamRender::create(const std::string& texFile) {
    auto* r = new (std::nothrow) PUBeamRender();
    if (!r) return nullptr;
    r->_textureFile = texFile;
    r->autorelease();
    return r;
}

// The system retains its render, so a render that dies here has no live
// system to detach from.
PUBeamRender::~PUBeamRender() { releaseChain(); }

// _allVisualData owns one reference to each object and _freeVisualData only repeats some of those
// pointers, so the release runs over the first list and both are cleared together. A second call
// finds a null chain and empty lists and does nothing.
void PUBeamRender::releaseChain() {
    delete _billboardChain;
    _billboardChain = nullptr;
    for (auto* data : _allVisualData) data->release();
    _allVisualData.clear();
    _freeVisualData.clear();
}

void PUBeamRender::setNumberOfSegments(size_t n) {
    if (n > PUParticle3DBeamVisualData::MAX_SEGMENTS) {
        log("beam render: %zu segments cut to %zu", n, PUParticle3DBeamVisualData::MAX_SEGMENTS);
        n = PUParticle3DBeamVisualData::MAX_SEGMENTS;
    }
    _numberOfSegments = n;
}

// Vertex colours and texture coordinates exclude each other here. Without a chain the choice is
// only stored, and prepare calls this again to apply it.
void PUBeamRender::setUseVertexColours(bool use) {
    _useVertexColours = use;
    if (_billboardChain) {
        _billboardChain->setVertexColours(use);
        _billboardChain->setTexCoordsEnabled(!use);
    }
}

void PUBeamRender::prepare() {
    auto* system = _particleSystem ? _particleSystem->asPUParticleSystem3D() : nullptr;
    // An existing chain means prepare has already run; going on would add the listener again and
    // leak the old chain.
    if (!system || _billboardChain) return;
    system->addListener(this);
    _quota = system->getParticleQuota();
    _billboardChain = new PUBillboardChain("beam", _textureFile, 20, 1, true, true, true);
    _billboardChain->setDynamic(true);
    // Each of the two layout calls empties all rings when it is accepted, so both come before the
    // elements are pushed.
    _billboardChain->setChainCount(_quota);
    _billboardChain->setMaxElements(_maxChainElements);
    _billboardChain->setTexCoordDirection(_texCoordDirection);
    setUseVertexColours(_useVertexColours);
    _billboardChain->setCrossTexCoordRange(0.0f, 1.0f);
    _billboardChain->setDepthTest(_depthTest);
    _billboardChain->setDepthWrite(_depthWrite);
    // A refused layout leaves fewer chains than the quota: only those get
    // visual data.
    const size_t chains = _billboardChain->getChainCount();
    const float width = _rendererScale.x * system->getDefaultWidth();
    for (size_t i = 0; i < chains; ++i) {
        // Fills each ring completely, because setElement ignores an empty chain. From here on this
        // class overwrites elements in place and neither pushes nor pops.
        for (size_t j = 0; j < _billboardChain->getMaxElements(); ++j)
            _billboardChain->pushElement(
                i, PUBillboardChain::ChainElement(Vec3(0, 0, 0), width, 0.0f, Vec4(1, 1, 1, 1), Quaternion()));
        // The object starts with one reference, which _allVisualData keeps until releaseChain.
        auto* data = new PUParticle3DBeamVisualData(i, _billboardChain);
        _allVisualData.push_back(data);
        _freeVisualData.push_back(data);
    }
}

void PUBeamRender::unPrepare() {
    auto* system = _particleSystem ? _particleSystem->asPUParticleSystem3D() : nullptr;
    if (!system || !_billboardChain) return;
    system->removeListener(this);
    // Particles alive now keep their renderData into their next life.
    auto clear = [](ParticlePool& pool) {
        // renderData is a plain pointer that holds no reference, so both lists are nulled before
        // releaseChain lets go of the objects. A leftover pointer would also make particleEmitted
        // skip the particle.
        for (Particle3D* p : pool.getActiveDataList()) static_cast<PUParticle3D*>(p)->renderData = nullptr;
        for (Particle3D* p : pool.getFreeDataList()) static_cast<PUParticle3D*>(p)->renderData = nullptr;
    };
    clear(system->getParticlePool());
    releaseChain();
}

void PUBeamRender::particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) {
    // A particle that still has renderData keeps its beam. When no free data is left the particle
    // gets none, and updateRender and render pass over it.
    if (!particle || particle->renderData || _freeVisualData.empty() ||
        particle->particleKind != PUParticle3D::PT_VISUAL || !particleSystem)
        return;
    PUParticle3DBeamVisualData* data = _freeVisualData.back();
    _freeVisualData.pop_back();
    particle->renderData = data;
    data->setVisible(true, _rendererScale.x * particleSystem->getDefaultWidth());
}

void PUBeamRender::particleExpired(PUParticleSystem3D* /*particleSystem*/, PUParticle3D* particle) {
    if (!particle || !particle->renderData) return;
    auto* data = static_cast<PUParticle3DBeamVisualData*>(particle->renderData);
    data->setVisible(false, 0.0f);
    _freeVisualData.push_back(data);
    // Cuts the link, since the data may go to another particle at the next emission.
    particle->renderData = nullptr;
}

void PUBeamRender::updateRender(PUParticle3D* particle, float deltaTime, bool /*firstParticle*/) {
    auto* system = _particleSystem ? _particleSystem->asPUParticleSystem3D() : nullptr;
    if (!particle || !particle->renderData || !system) return;
    auto* data = static_cast<PUParticle3DBeamVisualData*>(particle->renderData);
    // The timer is topped up rather than reset, so an overshoot carries over: with an interval of
    // 0.1, a timer at 0.02 and a deltaTime of 0.05 give -0.03 and then 0.07. A new object starts
    // at 0, so its first positive deltaTime picks points at once.
    data->timeSinceLastUpdate -= deltaTime;
    if (data->timeSinceLastUpdate < 0.0f) {
        const Vec3 end = particle->position - system->getDerivedPosition();
        for (size_t k = 0; k < _numberOfSegments; ++k) {
            const float rx = puBeamRenderRandom();
            const float ry = puBeamRenderRandom();
            const float rz = puBeamRenderRandom();
            Vec3 side;
            // The cross product with a random vector is at right angles to the beam, so before
            // scaling a point is pushed sideways and not along it.
            Vec3::cross(end, Vec3(rx, ry, rz), &side);
            side.normalize();
            // Spaces the points evenly and leaves out both ends: 2 segments sit at 1/3 and 2/3 of
            // the beam.
            data->destinationHalf[k] =
                end * (static_cast<float>(k + 1) / static_cast<float>(_numberOfSegments + 1)) +
                Vec3(_rendererScale.x * _deviation * side.x, _rendererScale.y * _deviation * side.y,
                     _rendererScale.z * _deviation * side.z);
        }
        data->timeSinceLastUpdate += _updateInterval;
    }
    // Runs on each call, not only when new targets are picked. Without jump a point covers the
    // fraction deltaTime of its remaining distance: at 0.02 a gap of 50 shrinks by 1.
    for (size_t k = 0; k < _numberOfSegments; ++k) {
        if (_jump)
            data->half[k] = data->destinationHalf[k];
        else
            data->half[k] = data->half[k] + (data->destinationHalf[k] - data->half[k]) * deltaTime;
    }
}

void PUBeamRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) {
    auto* system = particleSystem ? particleSystem->asPUParticleSystem3D() : nullptr;
    if (!_isVisible || !system || system->getParticlePool().empty() || !_billboardChain) return;
    const Vec3 base = system->getDerivedPosition();
    const size_t elements = _billboardChain->getMaxElements();
    for (Particle3D* p3 : system->getParticlePool().getActiveDataList()) {
        auto* p = static_cast<PUParticle3D*>(p3);
        auto* data = static_cast<PUParticle3DBeamVisualData*>(p->renderData);
        if (!data) continue;
        const Vec3 end = p->position - base;
        // The spline is shared between beams, so the previous beam's points have to go first.
        _spline.clear();
        _spline.addPoint(Vec3(0, 0, 0));
        for (size_t k = 0; k < _numberOfSegments; ++k) _spline.addPoint(data->half[k]);
        _spline.addPoint(end);
        for (size_t j = 0; j < elements; ++j) {
            // Starts from the stored element, so the width set at emission stays unless the
            // particle has its own dimensions.
            PUBillboardChain::ChainElement e = _billboardChain->getElement(data->chainIndex, j);
            if (p->hasOwnDimensions) e.width = _rendererScale.x * p->width;
            // The spline runs from the system; the chain draws in world space.
            e.position = base + _spline.interpolate(static_cast<float>(j) / static_cast<float>(elements));
            e.colour = p->color;
            _billboardChain->setElement(data->chainIndex, j, e);
        }
    }
    _billboardChain->render(renderer, transform, particleSystem);
}

PURender* PUBeamRender::clone() {
    PUBeamRender* r = create(_textureFile);
    if (r) copyAttributesTo(r);
    return r;
}

// Copies settings, not the chain or the visual data, which the target builds in its own prepare.
// The texture name is not copied here either; clone passes it through create.
void PUBeamRender::copyAttributesTo(PURender* render) {
    PURender::copyAttributesTo(render);
    auto* r = dynamic_cast<PUBeamRender*>(render);
    if (!r) return;
    r->setUseVertexColours(_useVertexColours);
    r->_maxChainElements = _maxChainElements;
    r->_updateInterval = _updateInterval;
    r->_deviation = _deviation;
    // Needs no setter, since the source value has already been cut to MAX_SEGMENTS.
    r->_numberOfSegments = _numberOfSegments;
    r->_jump = _jump;
    r->_texCoordDirection = _texCoordDirection;
}

}  // namespace cairn
