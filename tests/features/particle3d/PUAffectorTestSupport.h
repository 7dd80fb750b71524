#pragma once
// Techniques loaded from the affector fixture scripts, one affector frame
// run by hand over a few particles, and an emitter that only emits.
#include <gtest/gtest.h>

#include <initializer_list>
#include <new>
#include <string>

#include "TestSupport.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUEmitter.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {
namespace puaffectortest {

// The first technique of a script's system; the system lives as long as
// this object.
class LoadedTechnique {
public:
    explicit LoadedTechnique(const std::string& path) : _system(PUParticleSystem3D::create(path)) {
        if (_system) _system->retain();
        if (_system && _system->getChildrenCount() > 0)
            _technique = static_cast<PUParticleSystem3D*>(_system->getChildren().at(0));
    }
    ~LoadedTechnique() {
        if (_system) _system->release();
    }
    LoadedTechnique(const LoadedTechnique&) = delete;
    LoadedTechnique& operator=(const LoadedTechnique&) = delete;

    PUParticleSystem3D* system() const { return _system; }
    PUParticleSystem3D* technique() const { return _technique; }
    // The named affector as its type, or null.
    template <class T>
    T* affector(const std::string& name) const {
        return _technique ? dynamic_cast<T*>(_technique->getAffector(name)) : nullptr;
    }

private:
    PUParticleSystem3D* _system = nullptr;
    PUParticleSystem3D* _technique = nullptr;
};

inline std::string fixtureScript(const std::string& name) {
    return test::fixturePath("particle3d/effects/scripts/" + name);
}

// One frame of one affector the way the technique runs it.
inline void runFrame(PUAffector* affector, std::initializer_list<PUParticle3D*> particles, float deltaTime) {
    affector->preUpdateAffector(deltaTime);
    bool first = true;
    for (PUParticle3D* p : particles) {
        affector->process(p, deltaTime, first);
        first = false;
    }
    affector->postUpdateAffector(deltaTime);
}

// Emits straight along its direction at its velocity, nothing else.
struct PlainEmitter : PUEmitter {
    static PlainEmitter* create() {
        auto* e = new (std::nothrow) PlainEmitter();
        if (e) e->autorelease();
        return e;
    }
    PUEmitter* clone() override {
        PlainEmitter* e = create();
        if (e) copyAttributesTo(e);
        return e;
    }
};

}  // namespace puaffectortest
}  // namespace cairn
