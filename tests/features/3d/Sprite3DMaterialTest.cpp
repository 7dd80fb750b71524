// Built-in 3D materials and materials from files: the program of each
// kind, fresh copies per request, the file cache keyed by full path, and
// clones that keep their current technique.
#include <cstdio>
#include <string>

#include "3d/Sprite3DMaterial.h"
#include "MeshTestSupport.h"
#include "files/FileUtils.h"
#include "renderer/Pass.h"
#include "renderer/Technique.h"

using namespace cairn;
using namespace cairn::meshtest;

namespace sprite3dmaterialtest {

using Type = Sprite3DMaterial::MaterialType;

// Built-in materials, the material file cache and the search paths are global and would outlive a
// test, so TearDown puts all three back.
class Sprite3DMaterialTest : public MeshGLTest {
protected:
    void SetUp() override {
        MeshGLTest::SetUp();
        FileUtils* fu = FileUtils::getInstance();
        // Saved before the two additions below, so that TearDown restores the list as it was.
        _searchPaths = fu->getSearchPaths();
        fu->addSearchPath(_dir.path(), true);
        fu->addSearchPath(test::fixturePath("materials"), true);
    }
    void TearDown() override {
        // Also drops a set built while a program was missing, so that the empty slot does not
        // reach the next test.
        Sprite3DMaterial::releaseBuiltInMaterial();
        Sprite3DMaterial::releaseCachedMaterial();
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
        MeshGLTest::TearDown();
    }
    // Follows the first pass of the current technique down to its program. No link is checked for
    // null, so the material must have a technique with at least one pass.
    static GLProgram* programOf(Material* material) {
        return material->getTechnique()->getPassByIndex(0)->getGLProgramState()->getGLProgram();
    }

    // A member, so the directory lasts until the fixture is destroyed, after TearDown has taken
    // its path out of the search list.
    test::TempDir _dir;
    std::vector<std::string> _searchPaths;
};

TEST_F(Sprite3DMaterialTest, BuiltInsAreFreshCopiesOnTheirPrograms) {
    // The two colour kinds are asked for with `skinned` true and still expect the plain program:
    // the flag changes the program only for the textured and normal-mapped kinds.
    struct Case {
        Type type;
        bool skinned;
        const char* program;
    } cases[] = {
        {Type::UNLIT_TEXTURED, false, GLProgram::SHADER_3D_POSITION_TEXTURE},
        {Type::UNLIT_TEXTURED, true, GLProgram::SHADER_3D_SKINPOSITION_TEXTURE},
        {Type::UNLIT_COLOR, true, GLProgram::SHADER_3D_POSITION},
        {Type::LIT_TEXTURED, false, GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE},
        {Type::LIT_TEXTURED, true, GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE},
        {Type::LIT_COLOR, true, GLProgram::SHADER_3D_POSITION_NORMAL},
        {Type::LIT_NORMAL_MAPPED, false, GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE},
        {Type::LIT_NORMAL_MAPPED, true, GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Sprite3DMaterial* a = Sprite3DMaterial::createBuiltInMaterial(c.type, c.skinned);
        // The same request again: the material must be a new object while the program behind it is
        // the shared one from the program cache.
        Sprite3DMaterial* b = Sprite3DMaterial::createBuiltInMaterial(c.type, c.skinned);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(a->getMaterialType(), c.type);
        EXPECT_EQ(programOf(a), GLProgramCache::getInstance()->getGLProgram(c.program));
        EXPECT_EQ(programOf(a), programOf(b));
        // Each copy has its own pass and program state.
        EXPECT_NE(a->getTechnique()->getPassByIndex(0)->getGLProgramState(),
                  b->getTechnique()->getPassByIndex(0)->getGLProgramState());
    }
    // Kinds without a built-in, among them raw numbers cast to the type, give null and not some
    // other kind's material.
    for (Type none : {Type::RESERVED, static_cast<Type>(7), Type::CUSTOM_MATERIAL, static_cast<Type>(-1)})
        EXPECT_EQ(Sprite3DMaterial::createBuiltInMaterial(none, false), nullptr) << static_cast<int>(none);

    // A rebuild releases the old built-ins and makes new ones.
    Sprite3DMaterial::createBuiltInMaterial();
    EXPECT_NE(Sprite3DMaterial::createBuiltInMaterial(Type::LIT_TEXTURED, false), nullptr);
}

TEST_F(Sprite3DMaterialTest, AMissingProgramLeavesItsSlotEmpty) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* lit = cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL);
    ASSERT_NE(lit, nullptr);
    // Held by the test while the cache entry is replaced, so that the program is still alive when
    // it is put back at the end.
    lit->retain();
    cache->addGLProgram(nullptr, GLProgram::SHADER_3D_POSITION_NORMAL);
    // The built-ins take their programs from the cache when they are built, so the set has to be
    // rebuilt for the gap to show.
    Sprite3DMaterial::createBuiltInMaterial();
    EXPECT_EQ(Sprite3DMaterial::createBuiltInMaterial(Type::LIT_COLOR, false), nullptr);
    // One missing program costs only the kind that needs it; the textured lit material is still
    // made.
    EXPECT_NE(Sprite3DMaterial::createBuiltInMaterial(Type::LIT_TEXTURED, false), nullptr);
    // The program cache is shared with later tests, so the entry goes back first and the test's
    // own reference is dropped after that.
    cache->addGLProgram(lit, GLProgram::SHADER_3D_POSITION_NORMAL);
    lit->release();
}

TEST_F(Sprite3DMaterialTest, FileMaterialsAreCachedByFullPathAndCloned) {
    // Two techniques with the same shaders, different only in name, so the checks on the clone
    // below depend on the name alone.
    const std::string text =
        "material m\n{\n"
        "    technique t1\n    {\n        pass\n        {\n"
        "            shader\n            {\n                vertexShader = flat.vert\n"
        "                fragmentShader = tinted.frag\n            }\n        }\n    }\n"
        "    technique t2\n    {\n        pass\n        {\n"
        "            shader\n            {\n                vertexShader = flat.vert\n"
        "                fragmentShader = tinted.frag\n            }\n        }\n    }\n}\n";
    ASSERT_TRUE(_dir.write("m.material", text));

    // The bare name is found through the temporary directory that SetUp put on the search path.
    Sprite3DMaterial* byName = Sprite3DMaterial::createWithFilename("m.material");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getMaterialType(), Type::CUSTOM_MATERIAL);
    // The file is gone, yet its full path is still served: one shared
    // entry, a new copy per call.
    std::remove(_dir.file("m.material").c_str());
    // Loaded by bare name before and by full path now. With the file deleted this can only come
    // from the cache, so the entry must be keyed by the resolved path and not by the name as
    // given.
    Sprite3DMaterial* byPath = Sprite3DMaterial::createWithFilename(_dir.file("m.material"));
    ASSERT_NE(byPath, nullptr);
    EXPECT_NE(byPath, byName);
    // The copies share no technique, so switching `byName` to another one below leaves `byPath` as
    // it is.
    EXPECT_NE(byPath->getTechnique(), byName->getTechnique());
    EXPECT_EQ(Sprite3DMaterial::createWithFilename("nothing.material"), nullptr);

    // A clone takes the technique of the source's current name.
    byName->setTechnique("t2");
    // "t2" is the second technique in the file; a clone that simply started on its first one would
    // report "t1".
    Sprite3DMaterial* copy = byName->clone();
    ASSERT_NE(copy->getTechnique(), nullptr);
    EXPECT_EQ(copy->getTechnique()->getName(), "t2");
    // The current technique must be one of the clone's own, not a pointer into the source, and its
    // pass must name the cloned technique as its parent.
    EXPECT_EQ(copy->getTechnique(), copy->getTechniqueByName("t2"));
    EXPECT_NE(copy->getTechnique(), byName->getTechnique());
    EXPECT_EQ(copy->getTechnique()->getPassByIndex(0)->getParent(), copy->getTechnique());
    EXPECT_EQ(copy->getMaterialType(), Type::CUSTOM_MATERIAL);

    // A bare program state is wrapped in a material with a single pass and counts as custom, like
    // one from a file.
    Sprite3DMaterial* fromState =
        Sprite3DMaterial::createWithGLStateProgram(programState(GLProgram::SHADER_3D_POSITION));
    ASSERT_NE(fromState, nullptr);
    EXPECT_EQ(fromState->getMaterialType(), Type::CUSTOM_MATERIAL);
    EXPECT_EQ(fromState->getTechnique()->getPassCount(), 1);
}

}  // namespace sprite3dmaterialtest
