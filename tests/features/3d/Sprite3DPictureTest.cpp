// The skinned three-bone model in a real frame, posed by its walk clip half
// way through: bone b0 moved, b1 turned and b2 scaled, against a reviewed
// picture.
#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "MeshTestSupport.h"

using namespace cairn;
using namespace cairn::meshtest;

namespace sprite3dpicturetest {

class Sprite3DPictureTest : public MeshGLTest {
protected:
    void TearDown() override {
        Sprite3DCache::destroyInstance();
        Sprite3DMaterial::releaseBuiltInMaterial();
        MeshGLTest::TearDown();
    }
};

TEST_F(Sprite3DPictureTest, SkinnedModelAtAKeyFrame) {
    const std::string path = test::fixturePath("3d/bones3.c3b");
    Sprite3D* sprite = Sprite3D::create(path);
    ASSERT_NE(sprite, nullptr);
    // The part hung on b2 stays out of the picture: only the skin shows.
    sprite->removeAllAttachNode();
    // The model names its texture relative to itself.
    sprite->setTexture(test::fixturePath("3d/checker.png"));
    // The clip moves b0 from its rest at (0, 10, 0) to (5, 0, 0); the box the
    // sprite is culled by stays with the rest pose, so both must be in view.
    sprite->setScale(4);
    sprite->setPosition3D(Vec3(4, 14, 0));
    Animate3D* walk = Animate3D::create(Animation3D::create(path, "walk"));
    ASSERT_NE(walk, nullptr);
    // Stepped here, not by the action manager: held past the frame's pool.
    walk->retain();
    walk->setQuality(Animate3D::Quality::HIGH);
    walk->startWithTarget(sprite);
    walk->update(0.5f);
    render(sprite);
    EXPECT_TRUE(test::matchesGolden("sprite3d_skinned_walk", readAll()));
    walk->stop();
    walk->release();
}

}  // namespace sprite3dpicturetest
