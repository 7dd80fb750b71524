// Particle materials: the fields each material keyword family sets (from the
// fixture folder of tests/fixtures/particle3d), the folder walk, loading a
// file twice, and materials met in particle scripts.
#include <gtest/gtest.h>

#include <string>

#include "PUScriptTestSupport.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "particle3d/PUMaterialCache.h"
#include "particle3d/PUTranslateManager.h"

using namespace cairn;

namespace pu_material_test {

constexpr unsigned int kGLZero = 0, kGLOne = 1, kGLSrcColor = 0x300, kGLOneMinusSrcColor = 0x301, kGLSrcAlpha = 0x302,
                       kGLOneMinusSrcAlpha = 0x303, kGLDstColor = 0x306;

class PUMaterialFolder : public ::testing::Test {
protected:
    // The compiler caches by path for the whole run, so the folder is
    // loaded once for all cases.
    static void SetUpTestSuite() {
        folder() = test::fixturePath("particle3d/materials");
        cache() = new PUMaterialCache;
        cache()->loadMaterialsFromFolder(folder());
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    static void TearDownTestSuite() {
        delete cache();
        cache() = nullptr;
    }
    static PUMaterialCache*& cache() {
        static PUMaterialCache* c = nullptr;
        return c;
    }
    static std::string& folder() {
        static std::string f;
        return f;
    }
    const PUMaterial& material(const std::string& name) {
        PUMaterial* m = cache()->getMaterial(name);
        EXPECT_NE(m, nullptr) << name;
        static PUMaterial missing;
        return m ? *m : missing;
    }
};

}  // namespace pu_material_test
using namespace pu_material_test;

TEST_F(PUMaterialFolder, LightingAndColours) {
    const std::pair<const char*, bool> lighting[] = {{"light_default", true},
                                                     {"light_off", false},
                                                     {"light_on_after_off", true},
                                                     {"light_yes", true},
                                                     {"light_two_values", true}};
    for (const auto& c : lighting) EXPECT_EQ(material(c.first).isEnabledLight, c.second) << c.first;

    const PUMaterial& colours = material("colours");
    EXPECT_EQ(colours.ambientColor, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(colours.diffuseColor, Vec4(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(colours.emissiveColor, Vec4(1.0f, 0.5f, 0.25f, 0.0f));
    // Three values, five values and a word: each fails and changes nothing.
    const PUMaterial& rejected = material("colours_short");
    EXPECT_EQ(rejected.ambientColor, Vec4(1, 1, 1, 1));
    EXPECT_EQ(rejected.diffuseColor, Vec4(1, 1, 1, 1));
    EXPECT_EQ(rejected.emissiveColor, Vec4(0, 0, 0, 0));

    struct Specular {
        const char* name;
        Vec4 colour;
        float shininess;
    };
    const Specular speculars[] = {
        {"specular3", Vec4(0.2f, 0.4f, 0.6f, 0.0f), 0.0f},
        {"specular5", Vec4(0.1f, 0.2f, 0.3f, 0.4f), 12.5f},
        {"specular6", Vec4(1, 1, 1, 1), 8.0f},
        {"specular_word", Vec4(0.5f, 0.0f, 0.5f, 1.0f), 4.0f},
    };
    for (const Specular& s : speculars) {
        EXPECT_EQ(material(s.name).specularColor, s.colour) << s.name;
        EXPECT_EQ(material(s.name).shininess, s.shininess) << s.name;
    }
}

TEST_F(PUMaterialFolder, SceneBlendRowsAndDestinations) {
    struct Row {
        const char* name;
        unsigned int src;
        unsigned int dst;
    };
    const Row rows[] = {
        {"blend_add", kGLOne, kGLOne},
        {"blend_alpha_blend", kGLSrcAlpha, kGLOneMinusSrcAlpha},
        {"blend_colour_blend", kGLSrcColor, kGLOneMinusSrcColor},
        {"blend_modulate", kGLDstColor, kGLZero},
        {"blend_replace", kGLOne, kGLZero},
        {"blend_src_colour", kGLSrcColor, kGLZero},
        {"blend_dest_colour", kGLDstColor, kGLZero},
        {"blend_unknown", kGLOne, kGLZero},
        {"blend_src_colour_one", kGLSrcColor, kGLOne},
        // "one" is no source word: only the destination changes.
        {"blend_one_zero", kGLSrcAlpha, kGLZero},
        {"blend_add_src_colour", kGLOne, kGLSrcColor},
        {"blend_alpha_blend_dest_colour", kGLSrcAlpha, kGLDstColor},
        {"blend_add_unknown", kGLOne, kGLOne},
        {"blend_three_values", kGLOne, kGLOne},
        {"upper_case", kGLDstColor, kGLZero},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(material(r.name).blendFunc.src, r.src) << r.name;
        EXPECT_EQ(material(r.name).blendFunc.dst, r.dst) << r.name;
    }
}

TEST_F(PUMaterialFolder, PassesTexturesAndNames) {
    // The second pass writes the same record: its depth_write wins, its
    // unknown depth_check word changes nothing.
    const PUMaterial& depth = material("depth");
    EXPECT_FALSE(depth.depthTest);
    EXPECT_TRUE(depth.depthWrite);
    EXPECT_EQ(depth.fileName, folder() + "/depth.material");

    struct Address {
        const char* name;
        unsigned int wrap;
        const char* texture;
    };
    const Address addresses[] = {
        {"address_clamp", 0x812F, ""},
        {"address_repeat", 0x2901, "flame.png"},
        {"address_mirror", 0x8370, ""},
        {"address_unknown", 0x812F, "smoke puff.png"},
    };
    for (const Address& a : addresses) {
        EXPECT_EQ(material(a.name).wrapMode, a.wrap) << a.name;
        EXPECT_EQ(material(a.name).textureFile, a.texture) << a.name;
    }

    // A quoted header name is no name.
    EXPECT_FALSE(material("").depthWrite);
    // The first of a name stays.
    EXPECT_FALSE(material("duplicate").depthTest);
    EXPECT_TRUE(material("duplicate").depthWrite);
    // Techniques write one record; a pass outside a technique is ignored.
    const PUMaterial& second = material("second_technique");
    EXPECT_TRUE(second.depthTest);
    EXPECT_TRUE(second.depthWrite);
    EXPECT_EQ(second.blendFunc.src, kGLOne);

    EXPECT_EQ(material("upper_case").fileName, folder() + "/sub/Upper.MATERIAL");
    EXPECT_EQ(cache()->getMaterial("not_a_material_file"), nullptr);
    EXPECT_EQ(cache()->getMaterial("stray_word"), nullptr);
}

TEST_F(PUMaterialFolder, LoadingAgainAddsNothing) {
    PUMaterialCache again;
    again.loadMaterialsFromFolder(folder());
    EXPECT_TRUE(again.loadMaterials(folder() + "/depth.material"));
    EXPECT_EQ(again.getMaterial("depth"), nullptr);
    EXPECT_EQ(again.getMaterial("upper_case"), nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(PUMaterialCache, FilesWithoutMaterialsAndMissingPlaces) {
    test::TempDir dir;
    PUMaterialCache cache;
    EXPECT_FALSE(cache.loadMaterials(dir.file("missing.material")));
    ASSERT_TRUE(dir.write("empty.material", ""));
    EXPECT_FALSE(cache.loadMaterials(dir.file("empty.material")));
    ASSERT_TRUE(dir.write("comments.material", "// nothing here\n"));
    EXPECT_FALSE(cache.loadMaterials(dir.file("comments.material")));
    cache.loadMaterialsFromFolder(dir.file("no_such_folder"));
    EXPECT_EQ(cache.getMaterial(""), nullptr);
}

TEST(PUMaterialCache, DeepNestingIsCutAtTheBound) {
    test::TempDir dir;
    std::string text = "material deep\n{\n technique\n {\n  pass\n  {\n   depth_write off\n";
    for (int i = 0; i < 10000; ++i) text += "x {\n";
    for (int i = 0; i < 10000; ++i) text += "}\n";
    text += "   depth_check off\n  }\n }\n}\n";
    ASSERT_TRUE(dir.write("deep.material", text));

    PUMaterialCache cache;
    test::LogCapture log;
    EXPECT_TRUE(cache.loadMaterials(dir.file("deep.material")));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("blocks nested deeper than"));
    PUMaterial* deep = cache.getMaterial("deep");
    ASSERT_NE(deep, nullptr);
    // The lines after the dropped block still belong to the pass.
    EXPECT_FALSE(deep->depthWrite);
    EXPECT_FALSE(deep->depthTest);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(PUMaterialCache, MaterialBlockOfAParticleScriptGoesToTheSingleton) {
    puscripttest::ScriptFiles files;
    const PUAbstractNodeList* nodes = files.compile(
        "system s {\n  material from_script {\n    technique {\n      pass {\n        depth_write off\n"
        "      }\n    }\n  }\n}\n");
    ASSERT_NE(nodes, nullptr);
    auto* system = static_cast<PUObjectAbstractNode*>(nodes->front());
    PUScriptTranslator walker;
    for (PUAbstractNode* child : system->children) walker.processNode(&files.compiler(), child);

    PUMaterial* m = PUMaterialCache::getInstance()->getMaterial("from_script");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->depthWrite);
    EXPECT_EQ(m->fileName, files.dir().file("t.pu"));
    PoolManager::getInstance()->getCurrentPool()->clear();
}
