// The text model layouts: the array version, the 0.2 legacy layout, the
// skinned transform rules of 0.5 against 0.7, old skins and broken files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "3d/Bundle3D.h"
#include "TestSupport.h"

using namespace cairn;

namespace bundle3dtexttest {

// The bundle goes back through destroyBundle when its pointer leaves scope, also when an ASSERT
// returns early from a test.
struct BundleDeleter {
    void operator()(Bundle3D* b) const { Bundle3D::destroyBundle(b); }
};
using BundlePtr = std::unique_ptr<Bundle3D, BundleDeleter>;

std::string fixture(const std::string& name) { return test::fixturePath("3d/" + name); }

// ASSERT needs a void function, so a failed load is only recorded under the file's name, and the
// caller goes on with the bundle either way.
BundlePtr loaded(const std::string& name) {
    BundlePtr b(Bundle3D::createBundle());
    EXPECT_TRUE(b->load(fixture(name))) << name;
    return b;
}

// Compares the bytes, with no tolerance: a -0.0 or a rounding error in one element already counts
// as not the identity.
bool isIdentity(const Mat4& m) { return std::memcmp(m.m, Mat4::IDENTITY.m, sizeof m.m) == 0; }

TEST(Bundle3DTextTest, OldLayoutsBuildMeshMaterialsAndNodesFromTheSkin) {
    struct Case {
        const char* file;
        std::vector<std::string> textures;
    };
    // Both files hold the same model apart from their textures, so one set of expectations serves
    // both layouts.
    const Case cases[] = {{"old_array.c3t", {"base.png"}}, {"old_0_2.c3t", {"one.png", "two.png"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto b = loaded(c.file);
        MeshDatas meshes;
        ASSERT_TRUE(b->loadMeshDatas(meshes));
        ASSERT_EQ(meshes.meshDatas.size(), 1u);
        const MeshData& m = *meshes.meshDatas[0];
        // Declared 12 floats, 9 given: the rest is zero.
        EXPECT_EQ(m.vertexSizeInFloat, 12);
        EXPECT_EQ(m.vertex.size(), 12u);
        EXPECT_EQ(m.subMeshIndices[0], (std::vector<uint16_t>{0, 1, 2}));
        EXPECT_EQ(m.subMeshAABB[0]._max, Vec3(1, 1, 0));
        MaterialDatas materials;
        ASSERT_TRUE(b->loadMaterials(materials));
        ASSERT_EQ(materials.materials.size(), 1u);
        ASSERT_EQ(materials.materials[0].textures.size(), c.textures.size());
        // Texture names come back in file order with the model's folder in front: one.png is
        // expected as its full fixture path.
        for (size_t i = 0; i < c.textures.size(); ++i)
            EXPECT_EQ(materials.materials[0].textures[i].filename, fixture(c.textures[i]));

        SkinData skin;
        ASSERT_TRUE(b->loadSkinData("", &skin));
        // "a" listed twice: named once, both bind shapes kept.
        EXPECT_EQ(skin.skinBoneNames, (std::vector<std::string>{"a", "b"}));
        // Three matrices stand against two names here, so an index into one list is not an index
        // into the other.
        EXPECT_EQ(skin.inverseBindPoseMatrices.size(), 3u);
        EXPECT_EQ(skin.nodeBoneNames, (std::vector<std::string>{"root", "tip"}));
        ASSERT_EQ(skin.nodeBoneOriginMatrices.size(), 2u);
        // Bone indices run through the skin bones first and then the node bones: a is 0, b is 1,
        // root is 2 and tip is 3. So the root at 2 has children 0 and 1, and b has child 3.
        EXPECT_EQ(skin.rootBoneIndex, 2);
        EXPECT_EQ(skin.boneChild[2], (std::vector<int>{0, 1}));
        EXPECT_EQ(skin.boneChild[1], (std::vector<int>{3}));
        EXPECT_EQ(skin.skinBoneOriginMatrices[0].m[12], 2.0f);
        // Misspelt "transform" in the hierarchy: identity.
        EXPECT_TRUE(isIdentity(skin.skinBoneOriginMatrices[1]));

        NodeDatas nodes;
        b->loadNodes(nodes);
        ASSERT_EQ(nodes.skeleton.size(), 1u);
        EXPECT_EQ(nodes.skeleton[0]->id, "root");
        ASSERT_EQ(nodes.skeleton[0]->children.size(), 2u);
        EXPECT_EQ(nodes.skeleton[0]->children[1]->children[0]->id, "tip");
        ASSERT_EQ(nodes.nodes.size(), 1u);
        EXPECT_EQ(nodes.nodes[0]->modelNodeDatas[0]->bones, (std::vector<std::string>{"a", "b"}));

        // Two clips named walk: the second is read.
        Animation3DData anim;
        ASSERT_TRUE(b->loadAnimationData("walk", &anim));
        EXPECT_EQ(anim.totalTime, 2.0f);
        EXPECT_EQ(anim.translationKeys["a"].size(), 1u);
        EXPECT_TRUE(anim.rotationKeys["a"].empty());
        // Loading into the same object replaces its keys: the translation key left by walk must be
        // gone after this call.
        ASSERT_TRUE(b->loadAnimationData("", &anim));
        EXPECT_EQ(anim.rotationKeys["a"].size(), 1u);
        EXPECT_EQ(anim.scaleKeys["a"].size(), 1u);
        EXPECT_TRUE(anim.translationKeys["a"].empty());
    }
}

TEST(Bundle3DTextTest, SkinnedTransformsByVersionAndDroppedParts) {
    for (const char* file : {"skinned_0_5.c3t", "skinned_0_7.c3t"}) {
        SCOPED_TRACE(file);
        // The file name decides what is expected: the skinned node's transform reads as the
        // identity under 0.5 and not under 0.7.
        const bool old = std::strstr(file, "0_5") != nullptr;
        test::LogCapture log;
        auto b = loaded(file);
        MeshDatas meshes;
        ASSERT_TRUE(b->loadMeshDatas(meshes));
        // Boxes on the parts but not on the mesh: computed.
        EXPECT_EQ(meshes.meshDatas[0]->subMeshAABB[0]._max, Vec3(1, 1, 1));
        NodeDatas nodes;
        b->loadNodes(nodes);
        ASSERT_EQ(nodes.nodes.size(), 2u);
        EXPECT_EQ(isIdentity(nodes.nodes[0]->transform), old);
        EXPECT_EQ(nodes.nodes[0]->modelNodeDatas[0]->bones, std::vector<std::string>{"a"});
        // The inverse bind pose is the same under both versions; only the node's own transform
        // differs.
        EXPECT_EQ(nodes.nodes[0]->modelNodeDatas[0]->invBindPose[0].m[12], 2.0f);
        // The part with an empty material drops its node and subtree.
        ASSERT_EQ(nodes.nodes[1]->children.size(), 1u);
        EXPECT_EQ(nodes.nodes[1]->children[0]->id, "good");
        EXPECT_TRUE(log.contains("node \"bad\" dropped"));
    }
}

TEST(Bundle3DTextTest, BrokenTextFilesFail) {
    {
        // A model that cannot be read answers false and nothing more.
        test::TempDir dir;
        ASSERT_TRUE(dir.write("text.c3b", "{\"version\": \"0.7\"}"));
        // The length is given because the literal holds a zero byte; without it the string would
        // end after C3B, at three bytes instead of five.
        ASSERT_TRUE(dir.write("header.c3b", std::string("C3B\0\1", 5)));
        const std::string files[] = {fixture("broken_syntax.c3t"), fixture("missing.c3t"), fixture("missing.c3b"),
                                     fixture("broken_syntax.fbx"), dir.file("text.c3b"),   dir.file("header.c3b")};
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            test::LogCapture log;
            BundlePtr b(Bundle3D::createBundle());
            EXPECT_FALSE(b->load(file));
            EXPECT_TRUE(log.lines().empty());
        }
    }
    {
        test::LogCapture log;
        // The file itself loads; the bad transform shows first in loadNodes, so the empty list and
        // the log line are the signs of it.
        auto b = loaded("broken_transform.c3t");
        NodeDatas nodes;
        b->loadNodes(nodes);
        EXPECT_TRUE(nodes.nodes.empty());
        EXPECT_TRUE(log.contains("bad transform"));
    }
    for (const char* file : {"broken_index.c3t", "broken_types.c3t", "broken_legacy.c3t"}) {
        SCOPED_TRACE(file);
        test::LogCapture log;
        auto b = loaded(file);
        MeshDatas meshes;
        // These files parse, so load succeeds and the failure comes from loadMeshDatas, which must
        // leave no half-read mesh in the list.
        EXPECT_FALSE(b->loadMeshDatas(meshes));
        EXPECT_TRUE(meshes.meshDatas.empty());
        EXPECT_TRUE(log.contains("mesh"));
        MaterialDatas materials;
        // The result is not checked: on the same broken files this call only has to return.
        b->loadMaterials(materials);
    }
    {
        // Wrong member types read as absent.
        auto b = loaded("broken_types.c3t");
        MaterialDatas materials;
        ASSERT_TRUE(b->loadMaterials(materials));
        EXPECT_EQ(materials.materials[0].id, "");
        EXPECT_EQ(materials.materials[0].textures[0].filename, "");
    }
    {
        test::LogCapture log;
        auto b = loaded("broken_keyframe.c3t");
        Animation3DData anim;
        // A bad key frame fails the clip as a whole, although the load of the file before it
        // succeeded.
        EXPECT_FALSE(b->loadAnimationData("a", &anim));
        EXPECT_TRUE(log.contains("bad key frame"));
    }
}

}  // namespace bundle3dtexttest
