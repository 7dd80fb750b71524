// The do-nothing bases of observers and renders.
#include <new>

#include "particle3d/PUObserver.h"
#include "particle3d/PURender.h"

namespace cairn {

// Returns null when the allocation fails. The object is autoreleased, so a caller that keeps it
// must retain it.
PUObserver* PUObserver::create() {
    auto* o = new (std::nothrow) PUObserver();
    if (o) o->autorelease();
    return o;
}

// create() builds this base type, so a derived observer has to override clone() to get a copy of
// its own type.
PUObserver* PUObserver::clone() {
    PUObserver* o = create();
    if (o) copyAttributesTo(o);
    return o;
}

// The copy points at the same particle system as the source until setParticleSystem() changes it.
void PUObserver::copyAttributesTo(PUObserver* observer) {
    if (!observer) return;
    observer->_name = _name;
    observer->_enabled = _enabled;
    observer->_particleSystem = _particleSystem;
    observer->_observerScale = _observerScale;
}

PURender* PURender::create() {
    auto* r = new (std::nothrow) PURender();
    if (r) r->autorelease();
    return r;
}

void PURender::render(Renderer* /*renderer*/, const Mat4& /*transform*/, ParticleSystem3D* /*particleSystem*/) {}

PURender* PURender::clone() {
    PURender* r = create();
    if (r) copyAttributesTo(r);
    return r;
}

// The null check comes first because the base copy is handed the same pointer.
void PURender::copyAttributesTo(PURender* render) {
    if (!render) return;
    Particle3DRender::copyAttributesTo(render);
    render->_renderType = _renderType;
    render->_ignoresParentRotation = _ignoresParentRotation;
}

}  // namespace cairn
