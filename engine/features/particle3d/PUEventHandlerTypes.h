/*
 * Declares seven event handlers that share one entry point, handle(system, particle, deltaTime),
 * and script translators for the four that have settings. Those four store their settings in
 * private fields with defaults, take them through plain setters and override copyAttributesTo. The
 * placement handler also listens to particle systems and holds raw pointers to a target between
 * calls, so its lifetime rules are stricter than those of the others.
 */
#pragma once
// The event-handler types and their translators.
#include <new>
#include <string>

#include "particle3d/PUEventHandler.h"
#include "particle3d/PUParticleSystem3D.h"

namespace cairn {

// A forward declaration is enough because the header holds just a pointer to it; code that uses
// the emitter needs the full type.
class PUEmitter;

// Each use expands to a static create() naming the concrete class, since a base class could not
// know which type to construct. The nothrow new yields null when memory runs out, so callers must
// check. The result is autoreleased: a caller that wants to keep it has to retain it.
#define PU_HANDLER_TYPE_CREATE(Type)         \
    static Type* create() {                  \
        auto* h = new (std::nothrow) Type(); \
        if (h) h->autorelease();             \
        return h;                            \
    }

// Has no settings of its own, so it adds no copyAttributesTo override and no translator; the same
// holds for the freeze and stop handlers below.
class PUDoExpireEventHandler : public PUEventHandler {
public:
    PU_HANDLER_TYPE_CREATE(PUDoExpireEventHandler)
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) override;
};

class PUDoFreezeEventHandler : public PUEventHandler {
public:
    PU_HANDLER_TYPE_CREATE(PUDoFreezeEventHandler)
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) override;
};

class PUDoStopSystemEventHandler : public PUEventHandler {
public:
    PU_HANDLER_TYPE_CREATE(PUDoStopSystemEventHandler)
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) override;
};

// A scale handler pairs a fraction with the quantity it applies to. Both must be carried over in
// copyAttributesTo, as must a field added later, or a copy would fall back to the defaults.
class PUDoScaleEventHandler : public PUEventHandler {
public:
    enum ScaleType : int { TIME_TO_LIVE = 0, VELOCITY = 1 };
    PU_HANDLER_TYPE_CREATE(PUDoScaleEventHandler)
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUEventHandler* handler) override;
    // Stored as given, with no range check.
    void setScaleFraction(float f) { _scaleFraction = f; }
    float getScaleFraction() const { return _scaleFraction; }
    void setScaleType(ScaleType t) { _scaleType = t; }
    ScaleType getScaleType() const { return _scaleType; }

private:
    // A script that sets nothing gets a fraction of 0.2 on the time to live.
    float _scaleFraction = 0.2f;
    ScaleType _scaleType = TIME_TO_LIVE;
};

class PUDoAffectorEventHandler : public PUEventHandler {
public:
    PU_HANDLER_TYPE_CREATE(PUDoAffectorEventHandler)
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUEventHandler* handler) override;
    void setAffectorName(const std::string& name) { _affectorName = name; }
    // Returns a reference into the handler, so it must not outlive the handler, and a later
    // setAffectorName changes what it refers to.
    const std::string& getAffectorName() const { return _affectorName; }
    void setPrePost(bool prePost) { _prePost = prePost; }
    bool getPrePost() const { return _prePost; }

private:
    std::string _affectorName;
    bool _prePost = false;
};

class PUDoEnableComponentEventHandler : public PUEventHandler {
public:
    // The values are explicit and start at 2, so a ComponentType must not be used directly as a
    // zero-based index.
    enum ComponentType : int { TECHNIQUE = 2, EMITTER = 3, AFFECTOR = 4, OBSERVER = 5 };
    PU_HANDLER_TYPE_CREATE(PUDoEnableComponentEventHandler)
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUEventHandler* handler) override;
    void setComponentName(const std::string& name) { _componentName = name; }
    const std::string& getComponentName() const { return _componentName; }
    void setComponentType(ComponentType t) { _componentType = t; }
    ComponentType getComponentType() const { return _componentType; }
    void setComponentEnabled(bool enabled) { _componentEnabled = enabled; }
    bool isComponentEnabled() const { return _componentEnabled; }

private:
    // The name starts empty, while the other two defaults select an emitter and enable it.
    std::string _componentName;
    ComponentType _componentType = EMITTER;
    bool _componentEnabled = true;
};

// Emits particles where the observed one is, from an emitter of its own
// system or of the first sibling technique that has one of that name. The
// target is dropped when that system dies or leaves the effect, and is
// looked up again on the next call.
class PUDoPlacementParticleEventHandler : public PUEventHandler, public PUListener {
public:
    // The handler is reference counted through PUEventHandler, while PUListener is a second base.
    // Converting between the two base pointers can change the address, so use proper casts.
    PU_HANDLER_TYPE_CREATE(PUDoPlacementParticleEventHandler)
    ~PUDoPlacementParticleEventHandler() override;
    void handle(PUParticleSystem3D* particleSystem, PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUEventHandler* handler) override;
    void particleEmitted(PUParticleSystem3D* particleSystem, PUParticle3D* particle) override;
    void particleExpired(PUParticleSystem3D*, PUParticle3D*) override {}
    // The hook through which the handler learns that a system is going away, since a kept
    // _targetSystem would otherwise dangle.
    void particleSystemDestroyed(PUParticleSystem3D* particleSystem) override;

    void setForceEmitterName(const std::string& name) { _forceEmitterName = name; }
    const std::string& getForceEmitterName() const { return _forceEmitterName; }
    void setNumberOfParticles(unsigned int n) { _numberOfParticles = n; }
    unsigned int getNumberOfParticles() const { return _numberOfParticles; }
    PUParticleSystem3D* getTargetSystem() const { return _targetSystem; }

    // In script order: position, direction, orientation, time to live,
    // mass, texture coordinate, colour, width, height, depth.
    enum Inherit : int {
        // The enumerators count up from 0 and index _inherit directly, so their order must match
        // the script order given above.
        INHERIT_POSITION,
        INHERIT_DIRECTION,
        INHERIT_ORIENTATION,
        INHERIT_TIME_TO_LIVE,
        INHERIT_MASS,
        INHERIT_TEXTURE_COORDINATE,
        INHERIT_COLOUR,
        INHERIT_WIDTH,
        INHERIT_HEIGHT,
        INHERIT_DEPTH,
        // Gives the array size and is not a flag. Add new entries before it, because it must stay
        // last.
        INHERIT_COUNT
    };
    // There is no bounds check: which must be below INHERIT_COUNT, as that value would index one
    // past the end.
    void setInherit(Inherit which, bool flag) { _inherit[which] = flag; }
    bool getInherit(Inherit which) const { return _inherit[which]; }

private:
    void forgetTarget();
    bool targetStillReachable(PUParticleSystem3D* particleSystem) const;
    void findTarget(PUParticleSystem3D* particleSystem);

    std::string _forceEmitterName;
    unsigned int _numberOfParticles = 1;
    bool _emitterFound = false;
    // The system, emitter and particle pointers start null and are raw, so holding them does not
    // keep the objects alive.
    PUParticleSystem3D* _targetSystem = nullptr;
    PUEmitter* _targetEmitter = nullptr;
    PUParticle3D* _baseParticle = nullptr;
    // Position alone is inherited by default. Should the enum grow, entries without an initialiser
    // become false.
    bool _inherit[INHERIT_COUNT] = {true, false, false, false, false, false, false, false, false, false};
};

#undef PU_HANDLER_TYPE_CREATE

// Being structs, the translators inherit publicly and expose their override without an access
// label.
struct PUDoScaleEventHandlerTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
struct PUDoAffectorEventHandlerTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
// "enable_component" takes exactly a component word, a name and a flag.
struct PUDoEnableComponentEventHandlerTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
struct PUDoPlacementParticleEventHandlerTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
