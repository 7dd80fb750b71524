#pragma once
// Armature records built in the test, registered with the data manager, and
// a three-colour sprite sheet made in memory, drawn on a 64 x 64 view: each bone shows a flat colour,
// so where a bone is drawn can be read back from the quads or the pixels.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/AutoreleasePool.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureAnimation.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/Skin.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "LayerTestSupport.h"
#include "scene2d/SpriteFrame.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace armaturetest {

// One key frame: where it sits and what it holds.
struct Key {
    Key(int frame, float kx, float ky, std::string e = "", int display = 0)
        : frameIndex(frame), x(kx), y(ky), event(std::move(e)), displayIndex(display) {}
    int frameIndex;
    float x, y;
    std::string event;
    int displayIndex;
};

// One frame at the animation's own rate.
constexpr float kFrame = 1.0f / 60.0f;

inline studio::FrameData* keyFrame(const Key& k) {
    auto* f = studio::FrameData::create();
    f->frameIndex = k.frameIndex;
    f->x = k.x;
    f->y = k.y;
    f->eventName = k.event;
    f->displayIndex = k.displayIndex;
    return f;
}

inline studio::MovementBoneData* track(const std::string& bone, std::initializer_list<Key> keys) {
    auto* t = studio::MovementBoneData::create();
    t->name = bone;
    for (const Key& k : keys) t->addFrameData(keyFrame(k));
    return t;
}

inline studio::MovementData* movement(const std::string& name, int duration, bool loop,
                                      std::initializer_list<studio::MovementBoneData*> tracks, int durationTo = 0) {
    auto* m = studio::MovementData::create();
    m->name = name;
    m->duration = duration;
    // The movement phase lasts duration - 1 frames, so the played time of a
    // key frame equals the clock's frame count.
    m->durationTween = duration > 1 ? duration - 1 : 0;
    m->durationTo = durationTo;
    m->loop = loop;
    for (auto* t : tracks) m->addMovementBoneData(t);
    return m;
}

inline studio::SpriteDisplayData* spriteDisplay(const std::string& name) {
    auto* d = studio::SpriteDisplayData::create();
    d->displayName = name;
    return d;
}

inline studio::ArmatureDisplayData* armatureDisplay(const std::string& name) {
    auto* d = studio::ArmatureDisplayData::create();
    d->displayName = name;
    return d;
}

inline studio::BoneData* boneData(const std::string& name, const std::string& parent,
                                  std::initializer_list<studio::DisplayData*> displays) {
    auto* b = studio::BoneData::create();
    b->name = name;
    b->parentName = parent;
    for (auto* d : displays) b->addDisplayData(d);
    return b;
}

inline void registerArmature(const std::string& name, std::initializer_list<studio::BoneData*> bones,
                             std::initializer_list<studio::MovementData*> movements, float version = 0.1f) {
    auto* armature = studio::ArmatureData::create();
    armature->name = name;
    armature->dataVersion = version;
    for (auto* b : bones) armature->addBoneData(b);
    auto* animation = studio::AnimationData::create();
    animation->name = name;
    for (auto* m : movements) animation->addMovement(m);
    auto* manager = studio::ArmatureDataManager::getInstance();
    manager->addArmatureData(name, armature);
    manager->addAnimationData(name, animation);
}

// A texture whose premultiplied flag the test chooses.
class FlaggedTexture : public Texture2D {
public:
    void setPremultiplied(bool on) { _hasPremultipliedAlpha = on; }
};

class ArmatureNodeTest : public layertest::PixelSceneTest {
protected:
    void SetUp() override {
        PixelSceneTest::SetUp();
        // 12 x 4 texels: red, green and blue squares of 4 x 4.
        std::vector<unsigned char> texels(12 * 4 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x) {
                unsigned char* p = &texels[static_cast<size_t>(y * 12 + x) * 4];
                p[0] = x < 4 ? 255 : 0;
                p[1] = x >= 4 && x < 8 ? 255 : 0;
                p[2] = x >= 8 ? 255 : 0;
                p[3] = 255;
            }
        sheet = new FlaggedTexture();
        ASSERT_TRUE(sheet->initWithData(texels.data(), static_cast<ssize_t>(texels.size()),
                                        Texture2D::PixelFormat::RGBA8888, 12, 4, Size(12, 4)));
        auto* cache = SpriteFrameCache::getInstance();
        cache->addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 4, 4)), "red.png");
        cache->addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(4, 0, 4, 4)), "green.png");
        cache->addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(8, 0, 4, 4)), "blue.png");
    }
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        studio::ArmatureDataManager::destroyInstance();
        SpriteFrameCache::destroyInstance();
        CC_SAFE_RELEASE_NULL(sheet);
        PixelSceneTest::TearDown();
    }

    // The centre of the quad a bone's skin was last drawn with.
    static Vec2 quadCentre(studio::Bone* bone) {
        auto* skin = dynamic_cast<studio::Skin*>(bone->getDisplayRenderNode());
        if (!skin) {
            ADD_FAILURE() << bone->getName() << " shows no skin";
            return Vec2();
        }
        const V3F_C4B_T2F_Quad q = skin->getQuad();
        return Vec2((q.bl.vertices.x + q.tr.vertices.x) / 2, (q.bl.vertices.y + q.tr.vertices.y) / 2);
    }

    // One step of the armature, then its draw, so the quads are current.
    void step(studio::Armature* armature, float dt = 1.0f / 60.0f) {
        armature->update(dt);
        armature->visit(director->getRenderer(), Mat4::IDENTITY, 0);
        director->getRenderer()->clean();
    }

    FlaggedTexture* sheet = nullptr;
};

}  // namespace armaturetest
}  // namespace cairn
