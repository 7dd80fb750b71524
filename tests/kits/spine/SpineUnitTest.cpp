// Small skeletons written by tests/fixtures/spine/make_units.py, each read
// from its JSON and its binary form: the bone transform modes, each
// constraint kind, each timeline kind, pictures of a turned region and a
// mesh over it, a clip that ends at its own slot, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "scene2d/EventDispatcher.h"
#include "editor-support/spine/SkeletonAnimation.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "LayerTestSupport.h"
#include "spine-runtime/Spine.h"

namespace cairn {
namespace spineunittest {

constexpr float kDeg = 3.14159265358979323846f / 180.0f;

struct Matrix {
    float a, b, c, d;
};

class SpineUnitTest : public layertest::PixelSceneTest {
protected:
    int surfaceWidth() const override { return 96; }
    int surfaceHeight() const override { return 96; }
    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        atlas = spAtlas_createFromFile(test::fixturePath("spine/unit.atlas").c_str(), nullptr);
        ASSERT_NE(atlas, nullptr);
        loader = spAtlasAttachmentLoader_create(atlas);
    }
    void TearDown() override {
        for (spSkeleton* s : skeletons) {
            spSkeletonData* d = s->data;
            spSkeleton_dispose(s);
            spSkeletonData_dispose(d);
        }
        spAttachmentLoader_dispose(loader);
        spAtlas_dispose(atlas);
        layertest::PixelSceneTest::TearDown();
    }
    // Both forms of one unit skeleton, posed in setup and with world
    // transforms; freed with the test.
    std::vector<spSkeleton*> load(const std::string& name) {
        std::vector<spSkeleton*> out;
        spSkeletonJson* json = spSkeletonJson_create(loader);
        spSkeletonData* fromJson =
            spSkeletonJson_readSkeletonDataFile(json, test::fixturePath("spine/unit_" + name + ".json").c_str());
        EXPECT_NE(fromJson, nullptr) << json->error;
        spSkeletonJson_dispose(json);
        spSkeletonBinary* binary = spSkeletonBinary_create(loader);
        spSkeletonData* fromBinary =
            spSkeletonBinary_readSkeletonDataFile(binary, test::fixturePath("spine/unit_" + name + ".skel").c_str());
        EXPECT_NE(fromBinary, nullptr) << binary->error;
        spSkeletonBinary_dispose(binary);
        for (spSkeletonData* d : {fromJson, fromBinary}) {
            if (!d) continue;
            spSkeleton* s = spSkeleton_create(d);
            spSkeleton_updateWorldTransform(s);
            skeletons.push_back(s);
            out.push_back(s);
        }
        return out;
    }
    static void expectWorld(const spSkeleton* s, const char* bone, float x, float y, Matrix m) {
        SCOPED_TRACE(bone);
        const spBone* b = spSkeleton_findBone(s, bone);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->worldX, x, 1e-3);
        EXPECT_NEAR(b->worldY, y, 1e-3);
        EXPECT_NEAR(b->a, m.a, 1e-4);
        EXPECT_NEAR(b->b, m.b, 1e-4);
        EXPECT_NEAR(b->c, m.c, 1e-4);
        EXPECT_NEAR(b->d, m.d, 1e-4);
    }
    static Matrix turned(float deg, float sx = 1, float sy = 1) {
        return {std::cos(deg * kDeg) * sx, -std::sin(deg * kDeg) * sy, std::sin(deg * kDeg) * sx,
                std::cos(deg * kDeg) * sy};
    }

    spAtlas* atlas = nullptr;
    spAtlasAttachmentLoader* loader = nullptr;
    std::vector<spSkeleton*> skeletons;
};

// Under a parent turned 90 degrees and scaled 2 (and one mirrored on top),
// each mode keeps what it names of the parent.
TEST_F(SpineUnitTest, TransformModesKeepWhatTheyNameOfTheParent) {
    for (spSkeleton* s : load("modes")) {
        SCOPED_TRACE(s == skeletons.front() ? "json" : "binary");
        expectWorld(s, "normal", 0, 20, {0, -2, 2, 0});
        expectWorld(s, "onlyTranslation", 0, 20, {1, 0, 0, 1});
        expectWorld(s, "noRotationOrReflection", 0, 20, {2, 0, 0, 2});
        expectWorld(s, "noScale", 0, 20, {0, -1, 1, 0});
        expectWorld(s, "noScaleOrReflection", 0, 20, {0, -1, 1, 0});
        // the mirrored parent is [0 -1; -1 0]: noScale keeps the reflection
        expectWorld(s, "mirroredNoScale", 0, 0, {0, -1, -1, 0});
        expectWorld(s, "mirroredNoScaleOrReflection", 0, 0, {0, 1, -1, 0});
        // a flipped skeleton mirrors even the bones that ignore the parent
        s->flipX = true;
        spSkeleton_updateWorldTransform(s);
        expectWorld(s, "onlyTranslation", 0, 20, {-1, 0, 0, 1});
        s->flipX = false;
    }
}

TEST_F(SpineUnitTest, EachConstraintKindPosesItsBones) {
    for (spSkeleton* s : load("constraints")) {
        SCOPED_TRACE(s == skeletons.front() ? "json" : "binary");
        // one-bone IK turns the arm up and stretches it to the target 20 away
        expectWorld(s, "arm", 0, 0, turned(90, 2));
        // two bones: bend +1 elbow down, -1 elbow up, both tips on the target
        expectWorld(s, "upper", 100, 0, turned(0));
        expectWorld(s, "lower", 110, 0, turned(90));
        expectWorld(s, "upper2", 100, 0, turned(90));
        expectWorld(s, "lower2", 100, 10, turned(0));
        // world transform: the leader's turn, its scale, its point 5 along x
        const float r = std::sqrt(0.5f);
        expectWorld(s, "worldFollower", 20 + 10 * r, 10 + 10 * r, {2 * r, -r, 2 * r, r});
        // relative: its own 10 degrees plus the leader's 45
        expectWorld(s, "relativeFollower", -50, 0, turned(55));
        // local: half way to the leader's rotation, all the way to its place
        expectWorld(s, "localFollower", 20, 10, turned(27.5f));
        // path: the chain laid along the straight path up from (200, 0)
        expectWorld(s, "link1", 200, 0, turned(90));
        expectWorld(s, "link2", 200, 10, turned(90));
        expectWorld(s, "link3", 200, 20, turned(90));

        // Their timelines: at 0 s the IK and transform mixes are 0; at 1 s
        // the IK keys' own flags hold (no stretch), and the path sits half
        // way along and pulls its bones half way there.
        spAnimation* keys = spSkeletonData_findAnimation(s->data, "keys");
        ASSERT_NE(keys, nullptr);
        spAnimation_apply(keys, s, -1, 0, false, nullptr, 1);
        spSkeleton_updateWorldTransform(s);
        expectWorld(s, "arm", 0, 0, turned(0));
        expectWorld(s, "worldFollower", 5, 0, turned(0));
        spAnimation_apply(keys, s, 0, 1, false, nullptr, 1);
        spSkeleton_updateWorldTransform(s);
        expectWorld(s, "arm", 0, 0, turned(90));
        expectWorld(s, "link1", 100, 7.5f, turned(0));
        EXPECT_NEAR(s->pathConstraints[0]->translateMix, 0.5f, 1e-6);
        spSkeleton_setToSetupPose(s);
        EXPECT_EQ(s->pathConstraints[0]->translateMix, 1.0f);
        EXPECT_EQ(s->ikConstraints[0]->mix, 1.0f);
    }
}

TEST_F(SpineUnitTest, EachTimelineKindKeysItsProperty) {
    for (spSkeleton* s : load("timelines")) {
        SCOPED_TRACE(s == skeletons.front() ? "json" : "binary");
        spBone* b = spSkeleton_findBone(s, "b");
        spSlot* tint = spSkeleton_findSlot(s, "tint");
        spSlot* dual = spSkeleton_findSlot(s, "dual");
        spSlot* mesh = spSkeleton_findSlot(s, "mesh");
        ASSERT_TRUE(b && tint && dual && mesh && dual->darkColor);
        auto at = [&](const char* name, float time, std::vector<spEvent*>* events = nullptr) {
            spSkeleton_setToSetupPose(s);
            spAnimation* a = spSkeletonData_findAnimation(s->data, name);
            ASSERT_NE(a, nullptr) << name;
            spAnimation_apply(a, s, -1, time, false, events, 1);
        };
        struct Case {
            const char* animation;
            float time;
            std::vector<float> expected;
            std::vector<float> (*actual)(const spBone*, const spSlot*, const spSlot*);
        } cases[] = {
            {"rotate",
             0.5f,
             {55},
             [](const spBone* b, const spSlot*, const spSlot*) { return std::vector<float>{b->rotation}; }},
            {"translate",
             0.5f,
             {20, -5},
             [](const spBone* b, const spSlot*, const spSlot*) {
                 return std::vector<float>{b->x, b->y};
             }},
            // keyed scales multiply the setup scale
            {"scale",
             0.5f,
             {4, 0.5f},
             [](const spBone* b, const spSlot*, const spSlot*) {
                 return std::vector<float>{b->scaleX, b->scaleY};
             }},
            {"shear",
             0.5f,
             {15, 5},
             [](const spBone* b, const spSlot*, const spSlot*) {
                 return std::vector<float>{b->shearX, b->shearY};
             }},
            {"curve",
             0.99f,
             {10},
             [](const spBone* b, const spSlot*, const spSlot*) { return std::vector<float>{b->x}; }},
            {"curve", 1, {30}, [](const spBone* b, const spSlot*, const spSlot*) { return std::vector<float>{b->x}; }},
            {"color",
             0.5f,
             {0.5f, 0, 0.5f, 0.5f},
             [](const spBone*, const spSlot* t, const spSlot*) {
                 return std::vector<float>{t->color.r, t->color.g, t->color.b, t->color.a};
             }},
            {"twoColor",
             0.5f,
             {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 64 / 255.0f, 0},
             [](const spBone*, const spSlot*, const spSlot* d) {
                 return std::vector<float>{d->color.r,      d->color.g,      d->color.b,     d->color.a,
                                           d->darkColor->r, d->darkColor->g, d->darkColor->b};
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.animation);
            at(c.animation, c.time);
            const std::vector<float> got = c.actual(b, tint, dual);
            ASSERT_EQ(got.size(), c.expected.size());
            for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-4) << i;
        }

        // attachments by name, then none
        const char* names[] = {"square", "other", nullptr};
        const float times[] = {0.25f, 0.5f, 0.8f};
        for (int i = 0; i < 3; ++i) {
            at("attachment", times[i]);
            if (names[i]) {
                ASSERT_NE(tint->attachment, nullptr);
                EXPECT_EQ(tint->attachment->name, names[i]);
            } else {
                EXPECT_EQ(tint->attachment, nullptr);
            }
        }

        // deform: the keyed offsets move the second vertex half way at 0.5 s
        at("deform", 0.5f);
        EXPECT_EQ(mesh->attachmentVertices, (std::vector<float>{0, 0, 2, 14, 10, 10, 10, 0}));
        float world[8];
        spVertexAttachment_computeWorldVertices(static_cast<spVertexAttachment*>(mesh->attachment), mesh, 0, 8, world,
                                                0, 2);
        EXPECT_NEAR(world[2], b->a * 2 + b->b * 14 + b->worldX, 1e-4);

        // draw order: mesh moves two places up, then back to setup
        at("drawOrder", 0.6f);
        EXPECT_EQ(s->drawOrder, (std::vector<spSlot*>{mesh, tint, dual}));
        at("drawOrder", 0.8f);
        EXPECT_EQ(s->drawOrder, (std::vector<spSlot*>{tint, dual, mesh}));

        // events: the data's values unless the key gives its own
        std::vector<spEvent*> fired;
        at("events", 0.6f, &fired);
        ASSERT_EQ(fired.size(), 2u);
        EXPECT_EQ(fired[0]->intValue, 7);
        EXPECT_EQ(fired[0]->stringValue, "data");
        EXPECT_EQ(fired[1]->intValue, 1);
        EXPECT_EQ(fired[1]->floatValue, 0.5f);
        EXPECT_EQ(fired[1]->stringValue, "keyed");
    }
}

// Without a mix the old entry is applied once more at full mix: what only
// it keyed goes back to the setup pose instead of keeping its last value.
// An entry replaced before it was ever applied goes without a mix.
TEST_F(SpineUnitTest, AnimationStateSwitchesWithoutAMix) {
    spSkeleton* s = load("timelines").front();
    spBone* b = spSkeleton_findBone(s, "b");
    spAnimationStateData* data = spAnimationStateData_create(s->data);
    spAnimationState* state = spAnimationState_create(data);
    std::vector<std::string> seen;
    state->rendererObject = &seen;
    state->listener = [](spAnimationState* st, spEventType type, spTrackEntry* e, spEvent*) {
        static const char* const names[] = {"start", "interrupt", "end", "complete", "dispose", "event"};
        static_cast<std::vector<std::string>*>(st->rendererObject)
            ->push_back(std::string(names[type]) + " " + e->animation->name);
    };
    auto step = [&](float dt) {
        spAnimationState_update(state, dt);
        spAnimationState_apply(state, s);
    };
    spAnimationState_setAnimationByName(state, 0, "translate", false);
    step(1);
    EXPECT_NEAR(b->x, 30, 1e-4);
    spAnimationState_setAnimationByName(state, 0, "rotate", false);
    step(0.5f);
    EXPECT_NEAR(b->x, 10, 1e-4);
    EXPECT_NEAR(b->rotation, 55, 1e-4);
    step(0.1f);
    EXPECT_EQ(spAnimationState_getCurrent(state, 0)->mixingFrom, nullptr);

    seen.clear();
    spAnimationState_setAnimationByName(state, 0, "shear", false);
    spTrackEntry* scale = spAnimationState_setAnimationByName(state, 0, "scale", false);
    EXPECT_EQ(seen, (std::vector<std::string>{"interrupt rotate", "start shear", "interrupt shear", "end shear",
                                              "dispose shear", "start scale"}));
    ASSERT_NE(scale->mixingFrom, nullptr);
    EXPECT_EQ(scale->mixingFrom->animation->name, "rotate");
    spAnimationState_dispose(state);
    spAnimationStateData_dispose(data);
}

// A turned region and a mesh over the same turned region show the page's
// upright image (blue top left, red top right, white bottom left, green
// bottom right); the clip that ends at its own slot cuts the region drawn
// after it to its left half.
TEST_F(SpineUnitTest, TurnedRegionMeshAndOwnSlotClipPicture) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "json");
        const std::string atlasPath = test::fixturePath("spine/unit.atlas");
        auto* node = binary ? spine::SkeletonAnimation::createWithBinaryFile(
                                  test::fixturePath("spine/unit_picture.skel"), atlasPath)
                            : spine::SkeletonAnimation::createWithJsonFile(test::fixturePath("spine/unit_picture.json"),
                                                                           atlasPath);
        ASSERT_NE(node, nullptr);
        node->setPosition(48, 48);
        node->update(0);
        const test::Pixels pixels = render(node);
        EXPECT_TRUE(test::matchesGolden("spine_unit_turned_and_clipped", pixels));
        // rows from the top: the clipped region spans x 12..44, y 12..44 up
        // from the bottom; only x 12..28 survives the clip
        EXPECT_EQ(pixels.hex(16, 96 - 40), "255,0,0,255");
        EXPECT_EQ(pixels.hex(40, 96 - 40), "0,0,0,255");
        director->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_AFTER_DRAW);
    }
}

// Attachments wholly off screen are left out: a skeleton moved out of view
// in any direction costs no draw call, in either tint mode, and one moved
// back shows exactly the picture it showed before; through a program of the
// script's own it is not judged and draws.
TEST_F(SpineUnitTest, OffScreenAttachmentsDrawNothingAndComeBackAsTheyWere) {
    auto* node = spine::SkeletonAnimation::createWithJsonFile(test::fixturePath("spine/unit_picture.json"),
                                                              test::fixturePath("spine/unit.atlas"));
    ASSERT_NE(node, nullptr);
    node->retain();
    node->update(0);
    Renderer* renderer = director->getRenderer();
    // Each frame's scene takes the node from the last one.
    const auto renderAt = [&](const Vec2& at) {
        node->removeFromParentAndCleanup(false);
        node->setPosition(at);
        return render(node);
    };
    for (bool twoColor : {false, true}) {
        SCOPED_TRACE(twoColor ? "two colours" : "one colour");
        node->setTwoColorTint(twoColor);
        const test::Pixels before = renderAt(Vec2(48, 48));
        const size_t onScreen = renderer->getDrawnBatches();
        EXPECT_GT(onScreen, 0u);
        const struct {
            const char* name;
            Vec2 at;
        } away[] = {{"right", {400, 48}}, {"left", {-400, 48}}, {"above", {48, 400}}, {"below", {48, -400}}};
        for (const auto& c : away) {
            renderAt(c.at);
            EXPECT_EQ(renderer->getDrawnBatches(), 0u) << c.name;
        }
        const test::Pixels back = renderAt(Vec2(48, 48));
        EXPECT_EQ(renderer->getDrawnBatches(), onScreen);
        EXPECT_TRUE(back.rgba == before.rgba);
        director->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_AFTER_DRAW);
    }
    node->setTwoColorTint(false);
    node->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    renderAt(Vec2(400, 48));
    EXPECT_GT(renderer->getDrawnBatches(), 0u) << "another program";
    director->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_AFTER_DRAW);
    node->removeFromParentAndCleanup(false);
    node->release();
}

// The editor's atlas text as it writes it (a blank first line, CRLF line
// ends, nine-patch lines, frame indices); a turned region's page rectangle
// is its upright size swapped.
TEST_F(SpineUnitTest, AtlasTextAsTheEditorWritesIt) {
    const std::string text =
        "\r\nhero.png\r\nsize: 64,64\r\nformat: RGBA8888\r\nfilter: Linear,Linear\r\nrepeat: none\r\n"
        "door\r\n  rotate: true\r\n  xy: 2, 4\r\n  size: 20, 10\r\n  split: 1, 2, 3, 4\r\n  pad: 0, 0, 1, 1\r\n"
        "  orig: 24, 12\r\n  offset: 1, 2\r\n  index: 3\r\n\r\n";
    spAtlas* a =
        spAtlas_create(text.data(), static_cast<int>(text.size()), test::fixturePath("spine").c_str(), nullptr);
    ASSERT_NE(a, nullptr);
    spAtlasRegion* door = spAtlas_findRegion(a, "door");
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->rotate);
    EXPECT_EQ(door->index, 3);
    EXPECT_EQ(std::vector<int>(
                  {door->width, door->height, door->originalWidth, door->originalHeight, door->offsetX, door->offsetY}),
              std::vector<int>({20, 10, 24, 12, 1, 2}));
    EXPECT_EQ(std::vector<float>({door->u, door->v, door->u2, door->v2}),
              std::vector<float>({2 / 64.0f, 4 / 64.0f, 12 / 64.0f, 24 / 64.0f}));
    spAtlas_dispose(a);
    test::LogCapture log;
    const std::string bad = "hero.png\nsize: 64,64\nr\n  split: 1, 2\n";
    EXPECT_EQ(spAtlas_create(bad.data(), static_cast<int>(bad.size()), test::fixturePath("spine").c_str(), nullptr),
              nullptr);
    EXPECT_TRUE(log.contains("Spine: bad atlas line 4: split"));
}

TEST_F(SpineUnitTest, BadSkeletonFilesFailWholeWithALogLine) {
    spSkeletonJson* json = spSkeletonJson_create(loader);
    // A unit file with one piece of text replaced.
    auto edited = [](const char* unit, const std::string& from, const std::string& to) {
        std::string s = test::readFile(test::fixturePath(std::string("spine/unit_") + unit + ".json"));
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    const std::string constraints = test::readFile(test::fixturePath("spine/unit_constraints.json"));
    struct Case {
        const char* what;
        std::string text, error;
    } cases[] = {
        {"cut short", constraints.substr(0, constraints.size() / 2), "invalid JSON"},
        {"unknown transform mode", edited("modes", "\"transform\": \"noScale\"", "\"transform\": \"noSkew\""),
         "bones: noScale: unknown transform mode: noSkew"},
        {"unknown rotate mode", edited("constraints", "\"rotateMode\": \"chain\"", "\"rotateMode\": \"spiral\""),
         "path: chain: unknown rotate mode: spiral"},
        {"unknown attachment type", edited("timelines", "\"type\": \"mesh\"", "\"type\": \"sprite\""),
         "skins: default: mesh: mesh: unknown attachment type: sprite"},
        {"unknown constraint bone", edited("constraints", "\"target\": \"armTarget\"", "\"target\": \"nobody\""),
         "ik: reach: target bone not found: nobody"},
        {"unknown keyed constraint", edited("constraints", "\"reach\": [", "\"grab\": ["),
         "animations: keys: ik constraint not found: grab"},
        {"unknown timeline section", edited("constraints", "\"paths\": {", "\"physics\": {"),
         "animations: keys: unknown timelines: physics"},
        {"deform past the vertices", edited("timelines", "\"offset\": 2", "\"offset\": 7"),
         "animations: deform: deform vertices past the attachment's: mesh"},
        // brackets nested past any stack: refused, not overflowed
        {"deep nesting", std::string(90000, '['), "invalid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        EXPECT_EQ(spSkeletonJson_readSkeletonData(json, c.text.data(), static_cast<int>(c.text.size())), nullptr);
        EXPECT_EQ(json->error, c.error);
        EXPECT_TRUE(log.contains("Spine: cannot read skeleton: " + c.error));
        if (std::string(c.what) == "deep nesting") {
            EXPECT_TRUE(log.contains("Spine: skeleton JSON: arrays and objects nested too deeply"));
        }
    }
    spSkeletonJson_dispose(json);
}

}  // namespace spineunittest
}  // namespace cairn
