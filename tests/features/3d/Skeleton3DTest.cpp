// Bones and skeletons: blending of tagged samples, post-order bone lists,
// world matrices rebuilt parent first, and bones that outlive their owners.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "3d/Bundle3DData.h"
#include "3d/Skeleton3D.h"
#include "base/AutoreleasePool.h"

using namespace cairn;

namespace skeleton3dtest {

Mat4 translation(float x, float y, float z) {
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

::testing::AssertionResult matNear(const Mat4& got, const Mat4& want) {
    for (int i = 0; i < 16; ++i)
        if (std::fabs(got.m[i] - want.m[i]) > 1e-5f) {
            auto failure = ::testing::AssertionFailure()
                           << "element " << i << ": " << got.m[i] << " is not " << want.m[i];
            return failure;
        }
    return ::testing::AssertionSuccess();
}

// A chain root -> a -> b, each one unit along x from its parent.
std::unique_ptr<NodeData> chainNodes() {
    auto root = std::make_unique<NodeData>();
    root->id = "root";
    root->transform = translation(1, 0, 0);
    auto* a = new NodeData();
    a->id = "a";
    a->transform = translation(1, 0, 0);
    auto* b = new NodeData();
    b->id = "b";
    b->transform = translation(1, 0, 0);
    a->children.push_back(b);
    root->children.push_back(a);
    return root;
}

class Skeleton3DTest : public ::testing::Test {
protected:
    AutoreleasePool pool{"skeleton test"};
};

TEST_F(Skeleton3DTest, SamplesBlendIntoTheLocalMatrix) {
    const float t1[3] = {4, 0, 0}, t2[3] = {0, 4, 0}, t3[3] = {9, 9, 9};
    const float s1[3] = {2, 2, 2}, s2[3] = {6, 6, 6};
    const float half[3] = {0.5f, 0.5f, 0.5f};
    const float turn[4] = {0, 0, 1, 0};  // half a turn about z
    int sourceA = 0, sourceB = 0;

    struct Case {
        const char* what;
        std::function<void(Bone3D*)> post;
        Mat4 want;
    };
    Mat4 blended = translation(1, 3, 0);
    Mat4 scale5;
    Mat4::createScale(5, 5, 5, &scale5);
    blended = blended * scale5;
    Mat4 lone = translation(9, 9, 9);
    Mat4 rotation;
    Mat4::createRotation(Quaternion(0, 0, 1, 0), &rotation);
    lone = lone * rotation;
    Mat4 zero;
    std::fill(std::begin(zero.m), std::end(zero.m), 0.0f);
    zero.m[15] = 1.0f;
    Mat4 replaced = translation(0, 4, 0);
    Mat4 halfScale;
    Mat4::createScale(0.5f, 0.5f, 0.5f, &halfScale);
    replaced = replaced * halfScale;

    const Case cases[] = {
        // Weights 1 and 3: a quarter of the first, three quarters of the second.
        {"weighted",
         [&](Bone3D* b) {
             b->setAnimationValue(t1, nullptr, s1, &sourceA, 1);
             b->setAnimationValue(t2, nullptr, s2, &sourceB, 3);
         },
         blended},
        // A lone sample applies whole: its weight does not scale it.
        {"lone", [&](Bone3D* b) { b->setAnimationValue(t3, turn, nullptr, &sourceA, 0.2f); }, lone},
        {"zero total",
         [&](Bone3D* b) {
             b->setAnimationValue(t1, nullptr, s1, &sourceA, 0);
             b->setAnimationValue(t2, nullptr, s2, &sourceB, 0);
         },
         zero},
        // One source twice: one entry, null parts keep the earlier values.
        {"same tag",
         [&](Bone3D* b) {
             b->setAnimationValue(t1, nullptr, half, &sourceA, 1);
             b->setAnimationValue(t2, nullptr, nullptr, &sourceA, 0.5f);
             EXPECT_EQ(b->getBlendEntries().size(), 1u);
             EXPECT_EQ(b->getBlendEntries()[0].weight, 0.5f);
         },
         replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bone3D* bone = Bone3D::create("bone");
        c.post(bone);
        bone->markWorldMatDirty(true);
        EXPECT_TRUE(matNear(bone->getWorldMat(), c.want));
        EXPECT_TRUE(bone->getBlendEntries().empty()) << "consumed by the rebuild";
        // No sample since: the local matrix stays.
        bone->markWorldMatDirty(true);
        EXPECT_TRUE(matNear(bone->getWorldMat(), c.want));
    }
}

TEST_F(Skeleton3DTest, ABuiltChainListsBonesInPostOrderAndRebuildsParentsFirst) {
    std::unique_ptr<NodeData> nodes = chainNodes();
    Skeleton3D* skeleton = Skeleton3D::create({nodes.get()});
    ASSERT_EQ(skeleton->getBoneCount(), 3);
    EXPECT_EQ(skeleton->getBoneByIndex(0)->getName(), "b");
    EXPECT_EQ(skeleton->getBoneByIndex(1)->getName(), "a");
    Bone3D* root = skeleton->getBoneByName("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(skeleton->getBoneIndex(root), 2);
    EXPECT_EQ(skeleton->getRootCount(), 1);
    EXPECT_EQ(skeleton->getRootBone(0), root);
    Bone3D* b = skeleton->getBoneByIndex(0);
    EXPECT_EQ(b->getParentBone()->getParentBone(), root);

    // Lookups that find nothing, and an index outside the roots.
    EXPECT_EQ(skeleton->getBoneByIndex(3), nullptr);
    EXPECT_EQ(skeleton->getBoneByName("B"), nullptr);
    EXPECT_EQ(skeleton->getBoneIndex(Bone3D::create("b")), -1);
    EXPECT_EQ(skeleton->getRootBone(1), nullptr);
    EXPECT_EQ(skeleton->getRootBone(-1), nullptr);
    skeleton->addBone(nullptr);
    EXPECT_EQ(skeleton->getBoneCount(), 3);
    root->addChildBone(skeleton->getBoneByName("a"));
    EXPECT_EQ(root->getChildBoneCount(), 1);

    // Rest poses: each bone one unit further.
    skeleton->updateBoneMatrix();
    EXPECT_TRUE(matNear(b->getWorldMat(), translation(3, 0, 0)));

    // A moved root reaches the child read first: the root is rebuilt first.
    const float up[3] = {0, 10, 0};
    root->setAnimationValue(up, nullptr, nullptr);
    root->markWorldMatDirty(true);
    EXPECT_TRUE(matNear(b->getWorldMat(), translation(2, 10, 0)));
    EXPECT_FALSE(root->isWorldMatDirty());
}

TEST_F(Skeleton3DTest, ABoneKeptAfterItsSkeletonDiedReadsOnlyItsOwnMatrix) {
    std::unique_ptr<NodeData> nodes = chainNodes();
    Bone3D* kept = nullptr;
    {
        AutoreleasePool inner("dying skeleton");
        Skeleton3D* skeleton = Skeleton3D::create({nodes.get()});
        kept = skeleton->getBoneByName("b");
        kept->retain();
    }
    // Parent and grandparent are freed; the kept bone must not walk up.
    EXPECT_EQ(kept->getParentBone(), nullptr);
    kept->markWorldMatDirty(true);
    EXPECT_TRUE(matNear(kept->getWorldMat(), translation(1, 0, 0)));
    kept->release();
}

}  // namespace skeleton3dtest
