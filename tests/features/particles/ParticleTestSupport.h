#pragma once
// The particle tests' fixture: one white, still particle that lives long,
// of `size` at the system's source position, once a test emits it.
#include "particles/ParticleSystemQuad.h"

namespace cairn {
namespace particletest {

inline ParticleSystemQuad* stillParticle(Texture2D* texture, ParticleSystem::PositionType type, float size) {
    ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(1);
    s->setTexture(texture);
    s->setPositionType(type);
    s->setLife(100);
    s->setLifeVar(0);
    s->setEmissionRate(0);
    s->setSpeed(0);
    s->setSpeedVar(0);
    s->setGravity(Vec2::ZERO);
    s->setPosVar(Vec2::ZERO);
    s->setStartSize(size);
    s->setStartSizeVar(0);
    s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    s->setStartColor(Color4F(1, 1, 1, 1));
    s->setEndColor(Color4F(1, 1, 1, 1));
    return s;
}

}  // namespace particletest
}  // namespace cairn
