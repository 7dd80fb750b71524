// The do-nothing base of renders.
#include <new>

#include "particle3d/PURender.h"

namespace cairn {

// Null if allocation fails; otherwise autoreleased, so a keeper must retain it.
PURender* PURender::create() {
    auto* r = new (std::nothrow) PURender();
    if (r) r->autorelease();
    return r;
}

void PURender::render(Renderer* /*renderer*/, const Mat4& /*transform*/, ParticleSystem3D* /*particleSystem*/) {}

// create() here builds a plain PURender, so a subclass must supply its own clone to keep its type.
PURender* PURender::clone() {
    PURender* r = create();
    if (r) copyAttributesTo(r);
    return r;
}

void PURender::copyAttributesTo(PURender* render) {
    if (!render) return;
    Particle3DRender::copyAttributesTo(render);
    render->_renderType = _renderType;
    render->_ignoresParentRotation = _ignoresParentRotation;
}

}  // namespace cairn
