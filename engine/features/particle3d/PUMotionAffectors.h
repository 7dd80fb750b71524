#pragma once
// Affectors that move particles directly or steer them relative to each
// other: jitter towards a line, random jitter, travel along a spline,
// following the previous particle and the flocking types; with the
// translators of their script properties.
#include "base/Vec3.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUDynamicAttribute.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PULineAffector : public PUAffector {
public:
    static PULineAffector* create();
    void notifyRescaled(const Vec3& scale) override;
    // A step of 0 or below updates every frame; time piled up over many
    // steps counts as one update.
    void preUpdateAffector(float deltaTime) override;
    void onFirstParticle(PUParticle3D* particle, float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void postUpdateAffector(float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    float getMaxDeviation() const { return _maxDeviation; }
    void setMaxDeviation(float d);
    const Vec3& getEnd() const { return _end; }
    void setEnd(const Vec3& end) { _end = end; }
    float getTimeStep() const { return _timeStep; }
    void setTimeStep(float step) { _timeStep = step; }
    float getDrift() const { return _drift; }
    void setDrift(float drift) {
        _drift = drift;
        _oneMinusDrift = 1.0f - drift;
    }

private:
    float _maxDeviation = 1.0f;
    float _scaledMaxDeviation = 1.0f;
    Vec3 _end;
    float _timeSinceLastUpdate = 0.0f;
    float _timeStep = 0.1f;
    float _drift = 0.0f;
    float _oneMinusDrift = 1.0f;
    bool _update = true;
    bool _first = true;
};

class PURandomiser : public PUAffector {
public:
    static PURandomiser* create();
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void postUpdateAffector(float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    float getMaxDeviationX() const { return _maxDeviationX; }
    void setMaxDeviationX(float d) { _maxDeviationX = d; }
    float getMaxDeviationY() const { return _maxDeviationY; }
    void setMaxDeviationY(float d) { _maxDeviationY = d; }
    float getMaxDeviationZ() const { return _maxDeviationZ; }
    void setMaxDeviationZ(float d) { _maxDeviationZ = d; }
    float getTimeStep() const { return _timeStep; }
    // Also starts the wait for the next update at the step.
    void setTimeStep(float step) {
        _timeStep = step;
        _timeSinceLastUpdate = step;
    }
    bool isRandomDirection() const { return _randomDirection; }
    void setRandomDirection(bool b) { _randomDirection = b; }

private:
    float _maxDeviationX = 0.0f;
    float _maxDeviationY = 0.0f;
    float _maxDeviationZ = 0.0f;
    float _timeSinceLastUpdate = 0.0f;
    float _timeStep = 0.0f;
    bool _randomDirection = true;
    bool _update = true;
};

class PUPathFollower : public PUAffector {
public:
    static PUPathFollower* create();
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    void addPoint(const Vec3& point) { _spline.addPoint(point); }
    const PUSimpleSpline& getSpline() const { return _spline; }

private:
    PUSimpleSpline _spline;
};

class PUParticleFollower : public PUAffector {
public:
    static PUParticleFollower* create();
    void onFirstParticle(PUParticle3D* particle, float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    float getMinDistance() const { return _minDistance; }
    void setMinDistance(float d) { _minDistance = d; }
    float getMaxDistance() const { return _maxDistance; }
    void setMaxDistance(float d) { _maxDistance = d; }

private:
    float _minDistance = 10.0f;
    float _maxDistance = 3.40282e38f;
    Vec3 _positionPreviousParticle;
    bool _first = false;
};

class PUFlockCenteringAffector : public PUAffector {
public:
    static PUFlockCenteringAffector* create();
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

private:
    Vec3 _sum;
    Vec3 _average;
    float _count = 0.0f;
};

// Stores a radius for scripts and copies; steers nothing.
class PUCollisionAvoidanceAffector : public PUAffector {
public:
    static PUCollisionAvoidanceAffector* create();
    void copyAttributesTo(PUAffector* affector) override;
    float getRadius() const { return _radius; }
    void setRadius(float r) { _radius = r; }

private:
    float _radius = 100.0f;
};

// Stores a radius for scripts and copies; steers nothing.
class PUVelocityMatchingAffector : public PUAffector {
public:
    static PUVelocityMatchingAffector* create();
    void copyAttributesTo(PUAffector* affector) override;
    float getRadius() const { return _radius; }
    void setRadius(float r) { _radius = r; }

private:
    float _radius = 100.0f;
};

class PULineAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PURandomiserTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUPathFollowerTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUParticleFollowerTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

// Takes only the generic affector properties.
class PUFlockCenteringAffectorTranslator : public PUScriptTranslator {};

class PUCollisionAvoidanceAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUVelocityMatchingAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
