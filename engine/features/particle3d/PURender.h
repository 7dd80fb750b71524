#pragma once
// The base of particle-script renders: the slots the system's frame loop and
// draw call. This base draws nothing; the render types override it.
#include <string>

#include "particle3d/ParticleSystem3D.h"

namespace cairn {

struct PUParticle3D;

class PURender : public Particle3DRender {
public:
    static PURender* create();
    ~PURender() override {}

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* particleSystem) override;
    virtual void prepare() {}
    virtual void unPrepare() {}
    virtual void updateRender(PUParticle3D* /*particle*/, float /*deltaTime*/, bool /*firstParticle*/) {}
    // A new render of this type with this one's settings, autoreleased.
    virtual PURender* clone();
    virtual void copyAttributesTo(PURender* render);

    const std::string& getRenderType() const { return _renderType; }
    void setRenderType(const std::string& type) { _renderType = type; }
    bool isIgnoresParentRotation() const { return _ignoresParentRotation; }
    void setIgnoresParentRotation(bool ignores) { _ignoresParentRotation = ignores; }

protected:
    std::string _renderType;
    bool _ignoresParentRotation = false;
};

}  // namespace cairn
