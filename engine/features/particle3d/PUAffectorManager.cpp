/*
 * Maps the type word of a script affector to two things: the translator that reads its
 * type-specific properties, and a newly made affector object. PUAffectorTranslator::translate asks
 * for both in turn and goes on only if it gets both, while PUAffector::clone uses the creating
 * half alone. Both lookups are plain chains of string comparisons over distinct words, so the
 * order of the branches does not affect the result.
 */
#include "particle3d/PUAffectorManager.h"

namespace cairn {

// The function-local static is built by the first call, together with its translator members, and
// the language makes that construction happen once even if threads race to it.
PUAffectorManager* PUAffectorManager::getInstance() {
    static PUAffectorManager instance;
    return &instance;
}

// The pointer leads to a member of this manager, so the caller must not delete it, and every
// affector of one type is read by the same translator object. Anything a translator stores in
// itself therefore lasts from one script node to the next. "Colour" finds a translator; "Color"
// and "colour" give null.
PUScriptTranslator* PUAffectorManager::getTranslator(const std::string& type) {
    if (type == "Align") return &_alignAffectorTranslator;
    // This word and "Dummy01" have no branch in createAffector, so a script node naming either
    // yields no affector.
    if (type == "Dummy02") return &_baseColliderTranslator;
    if (type == "Dummy01") return &_baseForceAffectorTranslator;
    if (type == "BoxCollider") return &_boxColliderTranslator;
    if (type == "CollisionAvoidance") return &_collisionAvoidanceAffectorTranslator;
    if (type == "Colour") return &_colorAffectorTranslator;
    if (type == "FlockCentering") return &_flockCenteringAffectorTranslator;
    if (type == "ForceField") return &_forceFieldAffectorTranslator;
    if (type == "GeometryRotator") return &_geometryRotatorTranslator;
    if (type == "Gravity") return &_gravityAffectorTranslator;
    if (type == "InterParticleCollider") return &_interParticleColliderTranslator;
    if (type == "Jet") return &_jetAffectorTranslator;
    if (type == "Line") return &_lineAffectorTranslator;
    if (type == "LinearForce") return &_linearForceAffectorTranslator;
    if (type == "ParticleFollower") return &_particleFollowerTranslator;
    if (type == "PathFollower") return &_pathFollowerTranslator;
    if (type == "PlaneCollider") return &_planeColliderTranslator;
    if (type == "Randomiser") return &_randomiserTranslator;
    if (type == "Scale") return &_scaleAffectorTranslator;
    if (type == "ScaleVelocity") return &_scaleVelocityAffectorTranslator;
    if (type == "SineForce") return &_sineForceAffectorTranslator;
    if (type == "SphereCollider") return &_sphereColliderTranslator;
    if (type == "TextureAnimator") return &_textureAnimatorTranslator;
    if (type == "TextureRotator") return &_textureRotatorTranslator;
    if (type == "VelocityMatching") return &_velocityMatchingAffectorTranslator;
    if (type == "Vortex") return &_vortexAffectorTranslator;
    return nullptr;
}

// Keep the words here in step with getTranslator: a type added to only one of the two chains is
// dropped by PUAffectorTranslator::translate. Each call makes a separate object, unlike the shared
// translators.
PUAffector* PUAffectorManager::createAffector(const std::string& type) {
    if (type == "Align") return PUAlignAffector::create();
    if (type == "BoxCollider") return PUBoxCollider::create();
    if (type == "CollisionAvoidance") return PUCollisionAvoidanceAffector::create();
    if (type == "Colour") return PUColorAffector::create();
    if (type == "FlockCentering") return PUFlockCenteringAffector::create();
    if (type == "ForceField") return PUForceFieldAffector::create();
    if (type == "GeometryRotator") return PUGeometryRotator::create();
    if (type == "Gravity") return PUGravityAffector::create();
    if (type == "InterParticleCollider") return PUParticle3DInterParticleCollider::create();
    if (type == "Jet") return PUJetAffector::create();
    if (type == "Line") return PULineAffector::create();
    if (type == "LinearForce") return PULinearForceAffector::create();
    if (type == "ParticleFollower") return PUParticleFollower::create();
    if (type == "PathFollower") return PUPathFollower::create();
    if (type == "PlaneCollider") return PUPlaneCollider::create();
    if (type == "Randomiser") return PURandomiser::create();
    if (type == "Scale") return PUScaleAffector::create();
    if (type == "ScaleVelocity") return PUScaleVelocityAffector::create();
    if (type == "SineForce") return PUSineForceAffector::create();
    if (type == "SphereCollider") return PUSphereCollider::create();
    if (type == "TextureAnimator") return PUTextureAnimator::create();
    if (type == "TextureRotator") return PUTextureRotator::create();
    if (type == "VelocityMatching") return PUVelocityMatchingAffector::create();
    if (type == "Vortex") return PUVortexAffector::create();
    return nullptr;
}

}  // namespace cairn
