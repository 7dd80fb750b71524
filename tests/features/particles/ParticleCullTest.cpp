// The one cull for quad particle systems: the rectangle their update
// writes, under the table of placements every kind is judged by. One
// still particle at the centre of the system's square, of a size whose
// turns all stay inside it (the rectangle holds the quad turned any way).
#include "CullTableSupport.h"
#include "particles/ParticleSystemQuad.h"

namespace cairn {
namespace {

culltable::Kind stillParticle(const char* name, ParticleSystem::PositionType type) {
    culltable::Kind kind{name, [type] {
                             ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(1);
                             s->setTexture(culltable::whiteTexture(16));
                             s->setPositionType(type);
                             s->setLife(100);
                             s->setLifeVar(0);
                             s->setEmissionRate(0);
                             s->setSpeed(0);
                             s->setSpeedVar(0);
                             s->setGravity(Vec2::ZERO);
                             s->setPosVar(Vec2::ZERO);
                             s->setSourcePosition(Vec2(8, 8));
                             s->setStartSize(11);
                             s->setStartSizeVar(0);
                             s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
                             s->setStartColor(Color4F(1, 1, 1, 1));
                             s->setEndColor(Color4F(1, 1, 1, 1));
                             return static_cast<Node*>(s);
                         }};
    kind.prime = [](Node* node) { static_cast<ParticleSystemQuad*>(node)->addParticles(1); };
    return kind;
}

std::vector<culltable::Kind> kinds() {
    return {stillParticle("grouped particles", ParticleSystem::PositionType::GROUPED),
            stillParticle("relative particles", ParticleSystem::PositionType::RELATIVE)};
}

class ParticleCullTest : public culltable::CullTable<layertest::PixelSceneTest> {};

TEST_F(ParticleCullTest, EachSystemDrawsWhatMayShow) { eachPlacementDrawsWhatMayShow(kinds()); }

TEST_F(ParticleCullTest, AClipNarrowsTheView) { aClipNarrowsTheView(kinds()); }

TEST_F(ParticleCullTest, EveryCameraJudgesByTheSameRule) { everyCameraJudgesByTheSameRule(kinds()); }

}  // namespace
}  // namespace cairn
