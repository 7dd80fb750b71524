// "renderer" objects of particle scripts: the render each type word builds,
// where its texture is looked for, and the properties it reads.
#include <gtest/gtest.h>

#include <string>

#include "PUScriptTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "particle3d/PUBeamRender.h"
#include "particle3d/PUMaterialCache.h"
#include "particle3d/PUParticleSystem3D.h"
#include "particle3d/PURenderGeometry.h"
#include "particle3d/PURendererTranslator.h"
#include "particle3d/PURibbonTrail.h"

namespace cairn {
namespace purenderertranslatortest {

TEST(PURendererTranslator, TextureFolderAndModelFileRules) {
    const struct {
        const char* in;
        const char* out;
    } folders[] = {{"a/b/scripts/fire.pu", "a/b/textures/"},
                   {"fire.pu", "textures/"},
                   {"scripts/fire.pu", "textures/"},
                   {"/x/scripts/fire.pu", "/x/textures/"}};
    for (const auto& c : folders) EXPECT_EQ(PURendererTranslator::textureFolderFor(c.in), c.out) << c.in;
    const struct {
        const char* in;
        const char* out;
    } models[] = {{"tree.obj", "tree.c3b"}, {"a.b/tree", "a.c3b"}, {"tree", "c3b"}, {"tree.c3b", "tree.c3b"}};
    for (const auto& c : models) EXPECT_EQ(PURendererTranslator::modelFileFor(c.in), c.out) << c.in;
}

class PURendererScript : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        PUMaterial* m = PUMaterial::create();
        m->name = "renderer_test_smoke";
        m->textureFile = "smoke.png";
        m->depthTest = false;
        m->depthWrite = true;
        m->blendFunc = BlendFunc::ADDITIVE;
        PUMaterialCache::getInstance()->addMaterial(m);
    }
    // The techniques of the system built from a script of those bodies, one
    // technique each.
    PUParticleSystem3D* build(const std::string& path, const std::vector<std::string>& techniques) {
        std::string text = "system s\n{\n";
        for (size_t i = 0; i < techniques.size(); ++i)
            text += " technique t" + std::to_string(i) + "\n {\n" + techniques[i] + " }\n";
        text += "}\n";
        files.dir().write(path, text);
        return PUParticleSystem3D::create(files.dir().file(path));
    }
    static PUParticleSystem3D* technique(PUParticleSystem3D* system, int i) {
        return static_cast<PUParticleSystem3D*>(system->getChildren().at(i));
    }

    AutoreleasePool pool{"renderer translator test"};
    puscripttest::ScriptFiles files;
};

TEST_F(PURendererScript, BillboardTakesTheMaterialsTextureFolderAndState) {
    const struct {
        const char* path;
        const char* suffix;
    } cases[] = {{"a/b/scripts/fire.pu", "/a/b/textures/smoke.png"}, {"fire.pu", "/textures/smoke.png"}};
    for (const auto& c : cases) {
        PUParticleSystem3D* system =
            build(c.path, {"  material renderer_test_smoke\n  renderer Billboard\n  {\n  }\n"});
        ASSERT_NE(system, nullptr) << c.path;
        auto* r = dynamic_cast<PUParticle3DQuadRender*>(technique(system, 0)->getRender());
        ASSERT_NE(r, nullptr) << c.path;
        const std::string& tex = r->getTextureFile();
        ASSERT_GE(tex.size(), std::string(c.suffix).size());
        EXPECT_EQ(tex.substr(tex.size() - std::string(c.suffix).size()), c.suffix) << c.path;
        EXPECT_EQ(r->getRenderType(), "Billboard");
        EXPECT_FALSE(r->isDepthTest());
        EXPECT_TRUE(r->isDepthWrite());
    }
}

TEST_F(PURendererScript, TechniqueWithoutMaterialKeepsDefaults) {
    PUParticleSystem3D* system = build("s/plain.pu", {"  renderer Box\n  {\n  }\n"});
    ASSERT_NE(system, nullptr);
    auto* r = dynamic_cast<PUParticle3DBoxRender*>(technique(system, 0)->getRender());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getTextureFile(), "");
    EXPECT_TRUE(r->isDepthTest());
    EXPECT_FALSE(r->isDepthWrite());
}

TEST_F(PURendererScript, BillboardProperties) {
    PUParticleSystem3D* system = build("s/props.pu", {"  renderer Billboard\n  {\n"
                                                      "   billboard_type perpendicular_self\n"
                                                      "   billboard_origin bottom_left\n"
                                                      "   billboard_rotation_type vertex\n"
                                                      "   common_direction 1 0 0\n"
                                                      "   common_up_vector 0 0 1\n"
                                                      "   texture_coords_rows 65537\n"
                                                      "   texture_coords_columns 0\n"
                                                      "  }\n",
                                                      "  renderer Billboard\n  {\n"
                                                      "   billboard_type sideways\n"
                                                      "   billboard_origin nowhere\n"
                                                      "   texture_coords_rows 3\n"
                                                      "  }\n"});
    ASSERT_NE(system, nullptr);
    auto* r = dynamic_cast<PUParticle3DQuadRender*>(technique(system, 0)->getRender());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getBillboardType(), PUParticle3DQuadRender::PERPENDICULAR_SELF);
    EXPECT_FALSE(r->getEntityStateBlock()->isCullFace());
    EXPECT_EQ(r->getBillboardOrigin(), PUParticle3DQuadRender::BOTTOM_LEFT);
    EXPECT_EQ(r->getRotationType(), PUParticle3DQuadRender::VERTEX);
    EXPECT_EQ(r->getCommonDirection(), Vec3(1, 0, 0));
    EXPECT_EQ(r->getCommonUpVector(), Vec3(0, 0, 1));
    EXPECT_EQ(r->getTextureCoordsRows(), 1);     // the low 16 bits of 65537
    EXPECT_EQ(r->getTextureCoordsColumns(), 1);  // 0 counts as 1
    // Unknown words change nothing.
    auto* d = dynamic_cast<PUParticle3DQuadRender*>(technique(system, 1)->getRender());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getBillboardType(), PUParticle3DQuadRender::POINT);
    EXPECT_EQ(d->getBillboardOrigin(), PUParticle3DQuadRender::CENTER);
    EXPECT_EQ(d->getTextureCoordsRows(), 3);
}

TEST_F(PURendererScript, EntityUnknownAndEmptyTypes) {
    PUParticleSystem3D* system = build("s/kinds.pu", {"  renderer Entity\n  {\n   mesh_name tree.obj\n  }\n",
                                                      "  renderer Entity\n  {\n  }\n",
                                                      "  renderer Teapot\n  {\n  }\n",
                                                      "  renderer Sphere\n  {\n  }\n"});
    ASSERT_NE(system, nullptr);
    auto* model = dynamic_cast<PUParticle3DModelRender*>(technique(system, 0)->getRender());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getModelFile(), "tree.c3b");
    EXPECT_EQ(model->getRenderType(), "Entity");
    // Without a mesh name or with an unknown type the technique keeps the
    // render it had.
    EXPECT_EQ(dynamic_cast<PUParticle3DEntityRender*>(technique(system, 1)->getRender()), nullptr);
    EXPECT_EQ(dynamic_cast<PUParticle3DEntityRender*>(technique(system, 2)->getRender()), nullptr);
    EXPECT_NE(dynamic_cast<PUSphereRender*>(technique(system, 3)->getRender()), nullptr);
}

TEST_F(PURendererScript, RibbonTrailAndBeamProperties) {
    PUParticleSystem3D* system = build("s/chains.pu", {"  renderer RibbonTrail\n  {\n"
                                                       "   max_elements 7\n   ribbontrail_length 30\n"
                                                       "   ribbontrail_width 2\n   random_initial_colour false\n"
                                                       "   initial_colour 0.5 0.5 0.5 1\n   colour_change 1 1 1\n"
                                                       "  }\n",
                                                       "  renderer Beam\n  {\n"
                                                       "   beam_update_interval 0.5\n   beam_deviation 3\n"
                                                       "   number_of_segments 400\n   beam_jump_segments true\n"
                                                       "   beam_texcoord_direction tcd_u\n   beam_max_elements 6\n"
                                                       "  }\n"});
    ASSERT_NE(system, nullptr);
    auto* ribbon = dynamic_cast<PURibbonTrailRender*>(technique(system, 0)->getRender());
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->getMaxChainElements(), 7u);
    EXPECT_EQ(ribbon->getTrailLength(), 30.0f);
    EXPECT_EQ(ribbon->getTrailWidth(), 2.0f);
    EXPECT_FALSE(ribbon->isRandomInitialColour());
    EXPECT_EQ(ribbon->getInitialColour(), Vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(ribbon->getColourChange(), Vec4(0.5f, 0.5f, 0.5f, 0.5f));  // three numbers do not take
    auto* beam = dynamic_cast<PUBeamRender*>(technique(system, 1)->getRender());
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->getUpdateInterval(), 0.5f);
    EXPECT_EQ(beam->getDeviation(), 3.0f);
    EXPECT_EQ(beam->getNumberOfSegments(), 100u);
    EXPECT_TRUE(beam->isJump());
    EXPECT_EQ(beam->getTexCoordDirection(), 0);
    EXPECT_EQ(beam->getMaxChainElements(), 6u);
}

}  // namespace purenderertranslatortest
}  // namespace cairn
