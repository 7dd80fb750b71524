// The one cull for quad particle systems: the rectangle their update
// writes, under the table of placements every kind is judged by. One
// still particle at the centre of the system's square, of a size whose
// turns all stay inside it (the rectangle holds the quad turned any way).
#include "CullTableSupport.h"
#include "ParticleTestSupport.h"

namespace cairn {
namespace {

culltable::Kind stillParticle(const char* name, ParticleSystem::PositionType type) {
    culltable::Kind kind{name, [type] {
                             ParticleSystemQuad* s =
                                 particletest::stillParticle(culltable::whiteTexture(16), type, 11);
                             s->setSourcePosition(Vec2(8, 8));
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
