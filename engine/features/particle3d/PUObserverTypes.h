/*
 * Declares the concrete conditions that a particle system tests against its particles.
 * PUParticleSystem3D drives them through the base class: notifyStart at start, then in each frame
 * one pre step, one update per active particle and one post step, skipping disabled observers in
 * those three steps. A type supplies its test in observe and overrides a frame step where the
 * default does not fit. Settings are plain fields behind setters; copyAttributesTo carries them to
 * another observer, so a new setting belongs there too.
 */
#pragma once
// The observer types: each adds the fields of its condition and defines
// `observe`; a few replace one step of the frame cycle. Their translators
// read the type's own properties.
#include <new>

#include "particle3d/PUObserver.h"

namespace cairn {

enum class PUComparisonOperator : int { LESS_THAN = 0, EQUALS = 1, GREATER_THAN = 2 };

// Allocation failure gives null rather than an exception. The new object is autoreleased, so a
// caller that keeps it must retain it, as PUParticleSystem3D::addObserver does.
#define PU_OBSERVER_TYPE_CREATE(Type)        \
    static Type* create() {                  \
        auto* o = new (std::nothrow) Type(); \
        if (o) o->autorelease();             \
        return o;                            \
    }

class PUOnClearObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnClearObserver)
    void notifyStart() override;
    // An empty system has no active particle to pass in, so this step is not called at all then;
    // the post step still runs for an enabled observer.
    void updateObserver(PUParticle3D* particle, float deltaTime, bool firstParticle) override;
    void postUpdateObserver(float deltaTime) override;
    // Constantly false: the per-particle test never fires, which leaves the reaction to the
    // overridden frame steps.
    bool observe(PUParticle3D*, float) override { return false; }

private:
    bool _pendingClear = false;
};

class PUOnCollisionObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnCollisionObserver)
    bool observe(PUParticle3D* particle, float deltaTime) override;
};

class PUOnCountObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnCountObserver)
    void notifyStart() override;
    bool observe(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUObserver* observer) override;

    unsigned int getCountThreshold() const { return _countThreshold; }
    void setCountThreshold(unsigned int threshold) { _countThreshold = threshold; }
    PUComparisonOperator getCompare() const { return _compare; }
    void setCompare(PUComparisonOperator op) { _compare = op; }

private:
    // Starts at 1, has no accessor, and is running state rather than a setting.
    unsigned int _count = 1;
    unsigned int _countThreshold = 0;
    PUComparisonOperator _compare = PUComparisonOperator::LESS_THAN;
};

class PUOnEmissionObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnEmissionObserver)
    bool observe(PUParticle3D* particle, float deltaTime) override;
};

class PUOnEventFlagObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnEventFlagObserver)
    bool observe(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUObserver* observer) override;
    unsigned int getEventFlag() const { return _eventFlag; }
    void setEventFlag(unsigned int flag) { _eventFlag = flag; }

private:
    // Compared with flags that live briefly: processParticle wipes all of a particle's flags
    // except PEF_EXPIRED once the observers have run.
    unsigned int _eventFlag = 0;
};

class PUOnExpireObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnExpireObserver)
    bool observe(PUParticle3D* particle, float deltaTime) override;
};

class PUOnPositionObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnPositionObserver)
    bool observe(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUObserver* observer) override;
    // axis 0, 1, 2 for x, y, z; sets that axis's comparison and threshold.
    void setAxisThreshold(int axis, PUComparisonOperator op, float threshold);
    const Vec3& getPositionThreshold() const { return _positionThreshold; }
    PUComparisonOperator getAxisCompare(int axis) const {
        // The range check keeps the index inside the three entries. Axis 3 returns LESS_THAN, the
        // same answer as an axis that was never set.
        return axis >= 0 && axis < 3 ? _compare[axis] : PUComparisonOperator::LESS_THAN;
    }

private:
    Vec3 _positionThreshold;
    // Kept beside _compare because LESS_THAN is also its default, so the operator alone cannot
    // show whether an axis was set.
    bool _compareSet[3] = {false, false, false};
    PUComparisonOperator _compare[3] = {PUComparisonOperator::LESS_THAN, PUComparisonOperator::LESS_THAN,
                                        PUComparisonOperator::LESS_THAN};
};

class PUOnQuotaObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnQuotaObserver)
    void postUpdateObserver(float deltaTime) override;
    // Ignores both arguments, so the answer is the same for any particle until the stored flag
    // changes.
    bool observe(PUParticle3D*, float) override { return _quotaReached; }

private:
    bool _quotaReached = false;
};

class PUOnRandomObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnRandomObserver)
    void preUpdateObserver(float deltaTime) override;
    // Left empty on purpose: with 200 active particles this is called 200 times a frame, while
    // preUpdateObserver is called once, so the particle count has no influence here.
    void updateObserver(PUParticle3D*, float, bool) override {}
    bool observe(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUObserver* observer) override;
    float getThreshold() const { return _threshold; }
    void setThreshold(float threshold) { _threshold = threshold; }

private:
    float _threshold = 0.5f;
};

class PUOnTimeObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnTimeObserver)
    void preUpdateObserver(float deltaTime) override;
    bool observe(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUObserver* observer) override;
    void setThreshold(float threshold) { _threshold = threshold; }
    float getThreshold() const { return _threshold; }
    void setCompare(PUComparisonOperator op) { _compare = op; }
    PUComparisonOperator getCompare() const { return _compare; }
    void setSinceStartSystem(bool since) { _sinceStartSystem = since; }
    bool isSinceStartSystem() const { return _sinceStartSystem; }

private:
    float _threshold = 0.0f;
    // Differs from the count, position and velocity observers, which start with LESS_THAN.
    PUComparisonOperator _compare = PUComparisonOperator::GREATER_THAN;
    bool _sinceStartSystem = false;
};

class PUOnVelocityObserver : public PUObserver {
public:
    PU_OBSERVER_TYPE_CREATE(PUOnVelocityObserver)
    bool observe(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUObserver* observer) override;
    void setThreshold(float threshold) { _threshold = threshold; }
    float getThreshold() const { return _threshold; }
    void setCompare(PUComparisonOperator op) { _compare = op; }
    PUComparisonOperator getCompare() const { return _compare; }

private:
    float _threshold = 0.0f;
    PUComparisonOperator _compare = PUComparisonOperator::LESS_THAN;
};

#undef PU_OBSERVER_TYPE_CREATE

// Type translators. The comparison properties take exactly a comparison
// word and a number.
struct PUOnCountObserverTranslator : PUScriptTranslator {
    // Translators exist just for the types with script settings; the clear, collision, emission,
    // expire and quota observers have no setters and none here.
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
struct PUOnEventFlagObserverTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
struct PUOnPositionObserverTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
struct PUOnRandomObserverTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
struct PUOnTimeObserverTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};
struct PUOnVelocityObserverTranslator : PUScriptTranslator {
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
