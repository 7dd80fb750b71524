// Mesh skins: the three-row palette, poses that stay with their bone names,
// short pose lists and the shaders' bone limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "base/AutoreleasePool.h"

using namespace cairn;

namespace meshskintest {

// A skeleton of lone root bones with these names.
Skeleton3D* flatSkeleton(const std::vector<std::string>& names) {
    Skeleton3D* skeleton = Skeleton3D::create();
    for (const std::string& name : names) skeleton->addBone(Bone3D::create(name));
    return skeleton;
}

Mat4 moved(float x, float y, float z) {
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

std::vector<Vec4> rows(MeshSkin* skin) {
    const Vec4* palette = skin->getMatrixPalette();
    return std::vector<Vec4>(palette, palette + skin->getMatrixPaletteSize());
}

class MeshSkinTest : public ::testing::Test {
protected:
    AutoreleasePool pool{"skin test"};
};

TEST_F(MeshSkinTest, PaletteRowsComeFromWorldMatrixTimesInverseBindPose) {
    Skeleton3D* skeleton = flatSkeleton({"still", "moved"});
    const float t[3] = {5, 6, 7};
    skeleton->getBoneByName("moved")->setAnimationValue(t, nullptr, nullptr);
    skeleton->getBoneByName("moved")->markWorldMatDirty(true);
    MeshSkin* skin = MeshSkin::create(skeleton, {"still", "moved"}, {Mat4::IDENTITY, Mat4::IDENTITY});
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getMatrixPaletteSize(), 6);
    EXPECT_EQ(rows(skin),
              (std::vector<Vec4>{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}}));
    // The palette follows the bones on the next request, in place.
    const Vec4* first = skin->getMatrixPalette();
    const float back[3] = {0, 0, 0};
    skeleton->getBoneByName("moved")->setAnimationValue(back, nullptr, nullptr);
    skeleton->getBoneByName("moved")->markWorldMatDirty(true);
    EXPECT_EQ(skin->getMatrixPalette(), first);
    EXPECT_EQ(first[3], Vec4(1, 0, 0, 0));

    // A bone of the skeleton the skin does not list has the identity pose.
    skeleton->addBone(Bone3D::create("other"));
    EXPECT_EQ(skin->getInvBindPose(skeleton->getBoneByName("other")), Mat4::IDENTITY);
    EXPECT_EQ(skin->getInvBindPose(nullptr), Mat4::IDENTITY);
}

TEST_F(MeshSkinTest, PosesStayWithTheirNames) {
    Skeleton3D* skeleton = flatSkeleton({"A", "C"});
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<Mat4> poses;
        Mat4 poseOfC;
    } cases[] = {
        // X is unknown: C keeps the third pose, not X's.
        {"unknown name", {"A", "X", "C"}, {moved(1, 0, 0), moved(2, 0, 0), moved(3, 0, 0)}, moved(3, 0, 0)},
        // Fewer poses than names: the missing one is the identity.
        {"short poses", {"A", "C"}, {moved(1, 0, 0)}, Mat4::IDENTITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshSkin* skin = MeshSkin::create(skeleton, c.names, c.poses);
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(skin->getSkinBones().size(), 2);
        EXPECT_EQ(skin->getSkinBones().at(1)->getName(), "C");
        EXPECT_EQ(skin->getInvBindPose(skin->getSkinBones().at(1)), c.poseOfC);
        EXPECT_EQ(skin->getInvBindPose(skin->getSkinBones().at(0)), moved(1, 0, 0));
        EXPECT_EQ(rows(skin)[3], Vec4(1, 0, 0, c.poseOfC.m[12]));
    }
}

TEST_F(MeshSkinTest, MoreBonesThanTheShadersHoldAreRefused) {
    std::vector<std::string> names;
    for (int i = 0; i < 61; ++i) names.push_back("b" + std::to_string(i));
    Skeleton3D* skeleton = flatSkeleton(names);
    const std::vector<Mat4> poses(61, Mat4::IDENTITY);
    EXPECT_EQ(MeshSkin::create(skeleton, names, poses), nullptr);
    names.pop_back();
    MeshSkin* sixty = MeshSkin::create(skeleton, names, poses);
    ASSERT_NE(sixty, nullptr);
    EXPECT_EQ(sixty->getMatrixPaletteSize(), 180);
    EXPECT_EQ(MeshSkin::create(nullptr, names, poses), nullptr);
}

}  // namespace meshskintest
