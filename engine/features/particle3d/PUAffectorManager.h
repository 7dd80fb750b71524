#pragma once
// The registry of affector types: each script type word with its translator
// and, for the types that build one, its affector.
#include <string>

#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUAppearanceAffectors.h"
#include "particle3d/PUColliders.h"
#include "particle3d/PUForceAffector.h"
#include "particle3d/PUForceField.h"
#include "particle3d/PUMotionAffectors.h"

namespace cairn {

class PUAffectorManager {
public:
    // Created on first use, kept to the end of the process.
    static PUAffectorManager* getInstance();

    PUAffectorManager() {}
    PUAffectorManager(const PUAffectorManager&) = delete;
    PUAffectorManager& operator=(const PUAffectorManager&) = delete;

    // Exact, case-sensitive type words; null for any other.
    PUScriptTranslator* getTranslator(const std::string& type);
    // A new autoreleased affector, or null for a word without one ("Dummy01"
    // and "Dummy02" included).
    PUAffector* createAffector(const std::string& type);

private:
    // In registry order. The types not built yet have the base translator,
    // which reads nothing, and create no affector.
    PUAlignAffectorTranslator _alignAffectorTranslator;
    PUBaseColliderTranslator _baseColliderTranslator;
    PUBaseForceAffectorTranslator _baseForceAffectorTranslator;
    PUBoxColliderTranslator _boxColliderTranslator;
    PUCollisionAvoidanceAffectorTranslator _collisionAvoidanceAffectorTranslator;
    PUColorAffectorTranslator _colorAffectorTranslator;
    PUFlockCenteringAffectorTranslator _flockCenteringAffectorTranslator;
    PUForceFieldAffectorTranslator _forceFieldAffectorTranslator;
    PUGeometryRotatorTranslator _geometryRotatorTranslator;
    PUGravityAffectorTranslator _gravityAffectorTranslator;
    PUInterParticleColliderTranslator _interParticleColliderTranslator;
    PUJetAffectorTranslator _jetAffectorTranslator;
    PULineAffectorTranslator _lineAffectorTranslator;
    PULinearForceAffectorTranslator _linearForceAffectorTranslator;
    PUParticleFollowerTranslator _particleFollowerTranslator;
    PUPathFollowerTranslator _pathFollowerTranslator;
    PUPlaneColliderTranslator _planeColliderTranslator;
    PURandomiserTranslator _randomiserTranslator;
    PUScaleAffectorTranslator _scaleAffectorTranslator;
    PUScaleVelocityAffectorTranslator _scaleVelocityAffectorTranslator;
    PUSineForceAffectorTranslator _sineForceAffectorTranslator;
    PUSphereColliderTranslator _sphereColliderTranslator;
    PUTextureAnimatorTranslator _textureAnimatorTranslator;
    PUTextureRotatorTranslator _textureRotatorTranslator;
    PUVelocityMatchingAffectorTranslator _velocityMatchingAffectorTranslator;
    PUVortexAffectorTranslator _vortexAffectorTranslator;
};

}  // namespace cairn
