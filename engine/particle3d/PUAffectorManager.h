#pragma once
// The registry of affector types: each script type word with its translator
// and, for the types that build one, its affector.
#include <string>

#include "particle3d/PUAffectorTranslator.h"
#include "particle3d/PUForceAffector.h"
#include "particle3d/PUForceField.h"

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
    PUScriptTranslator _alignAffectorTranslator;
    PUScriptTranslator _baseColliderTranslator;
    PUBaseForceAffectorTranslator _baseForceAffectorTranslator;
    PUScriptTranslator _boxColliderTranslator;
    PUScriptTranslator _collisionAvoidanceAffectorTranslator;
    PUScriptTranslator _colorAffectorTranslator;
    PUScriptTranslator _flockCenteringAffectorTranslator;
    PUForceFieldAffectorTranslator _forceFieldAffectorTranslator;
    PUScriptTranslator _geometryRotatorTranslator;
    PUGravityAffectorTranslator _gravityAffectorTranslator;
    PUScriptTranslator _interParticleColliderTranslator;
    PUJetAffectorTranslator _jetAffectorTranslator;
    PUScriptTranslator _lineAffectorTranslator;
    PULinearForceAffectorTranslator _linearForceAffectorTranslator;
    PUScriptTranslator _particleFollowerTranslator;
    PUScriptTranslator _pathFollowerTranslator;
    PUScriptTranslator _planeColliderTranslator;
    PUScriptTranslator _randomiserTranslator;
    PUScriptTranslator _scaleAffectorTranslator;
    PUScaleVelocityAffectorTranslator _scaleVelocityAffectorTranslator;
    PUSineForceAffectorTranslator _sineForceAffectorTranslator;
    PUScriptTranslator _sphereColliderTranslator;
    PUScriptTranslator _textureAnimatorTranslator;
    PUScriptTranslator _textureRotatorTranslator;
    PUScriptTranslator _velocityMatchingAffectorTranslator;
    PUVortexAffectorTranslator _vortexAffectorTranslator;
};

}  // namespace cairn
