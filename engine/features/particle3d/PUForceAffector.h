#pragma once
// Affectors that act on a particle's velocity: a constant force, an
// oscillating force, attraction to a point, acceleration along the
// particle's own direction, a vortex about an axis and speed scaling; with
// the translators of their script properties.
#include "base/Mat4.h"
#include "base/Quaternion.h"
#include "base/Vec3.h"
#include "particle3d/PUAffector.h"
#include "particle3d/PUScriptTranslator.h"

namespace cairn {

class PUDynamicAttribute;

// The common base of the linear and sine forces; not a type of its own.
class PUBaseForceAffector : public PUAffector {
public:
    enum ForceApplication : int { FA_AVERAGE = 0, FA_ADD = 1 };

    const Vec3& getForceVector() const { return _forceVector; }
    void setForceVector(const Vec3& v) { _forceVector = v; }
    ForceApplication getForceApplication() const { return _forceApplication; }
    void setForceApplication(ForceApplication a) { _forceApplication = a; }
    void copyAttributesTo(PUAffector* affector) override;

protected:
    Vec3 _forceVector;
    Vec3 _scaledVector;
    ForceApplication _forceApplication = FA_ADD;
};

class PULinearForceAffector : public PUBaseForceAffector {
public:
    static PULinearForceAffector* create();
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
};

class PUSineForceAffector : public PUBaseForceAffector {
public:
    static PUSineForceAffector* create();
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;

    // A minimum above the maximum also becomes the current frequency.
    void setFrequencyMin(float f);
    // Also becomes the current frequency.
    void setFrequencyMax(float f);
    float getFrequencyMin() const { return _frequencyMin; }
    float getFrequencyMax() const { return _frequencyMax; }
    float getFrequency() const { return _frequency; }
    float getAngle() const { return _angle; }

private:
    float _angle = 361.0f;
    float _frequencyMin = 1.0f;
    float _frequencyMax = 1.0f;
    float _frequency = 1.0f;
};

class PUGravityAffector : public PUAffector {
public:
    static PUGravityAffector* create();
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    float getGravity() const { return _gravity; }
    void setGravity(float g) { _gravity = g; }

private:
    float _gravity = 1.0f;
};

class PUJetAffector : public PUAffector {
public:
    static PUJetAffector* create();
    PUJetAffector();
    ~PUJetAffector() override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    PUDynamicAttribute* getDynAcceleration() const { return _dynAcceleration; }
    // Takes ownership; the attribute replaced is deleted.
    void setDynAcceleration(PUDynamicAttribute* a);

private:
    float _scaledAcceleration = 0.0f;
    PUDynamicAttribute* _dynAcceleration = nullptr;
};

class PUVortexAffector : public PUAffector {
public:
    static PUVortexAffector* create();
    PUVortexAffector();
    ~PUVortexAffector() override;
    void preUpdateAffector(float deltaTime) override;
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    const Vec3& getRotationVector() const { return _rotationVector; }
    void setRotationVector(const Vec3& v) { _rotationVector = v; }
    PUDynamicAttribute* getRotationSpeed() const { return _dynRotationSpeed; }
    // Takes ownership; the attribute replaced is deleted.
    void setRotationSpeed(PUDynamicAttribute* a);

private:
    Vec3 _rotationVector;
    Quaternion _rotation;
    // `_rotation` as a matrix, built once per frame rather than per particle.
    Mat4 _rotationMatrix;
    PUDynamicAttribute* _dynRotationSpeed = nullptr;
};

class PUScaleVelocityAffector : public PUAffector {
public:
    static PUScaleVelocityAffector* create();
    PUScaleVelocityAffector();
    ~PUScaleVelocityAffector() override;
    // A particle at rest has no direction to scale along and is left as it is.
    void affectParticle(PUParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(PUAffector* affector) override;
    PUDynamicAttribute* getDynScaleVelocity() const { return _dynScaleVelocity; }
    // Takes ownership; the attribute replaced is deleted.
    void setDynScaleVelocity(PUDynamicAttribute* a);
    bool isSinceStartSystem() const { return _sinceStartSystem; }
    void setSinceStartSystem(bool b) { _sinceStartSystem = b; }
    bool isStopAtFlip() const { return _stopAtFlip; }
    void setStopAtFlip(bool b) { _stopAtFlip = b; }

private:
    PUDynamicAttribute* _dynScaleVelocity = nullptr;
    bool _sinceStartSystem = false;
    bool _stopAtFlip = false;
};

class PUBaseForceAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PULinearForceAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUSineForceAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUGravityAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUJetAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUVortexAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

class PUScaleVelocityAffectorTranslator : public PUScriptTranslator {
public:
    bool translateChildProperty(PUScriptCompiler* compiler, PUAbstractNode* node) override;
    bool translateChildObject(PUScriptCompiler* compiler, PUAbstractNode* node) override;
};

}  // namespace cairn
