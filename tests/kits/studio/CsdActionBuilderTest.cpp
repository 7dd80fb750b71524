// The action part written from .csd elements, and the converter state the
// readers share.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "TestSupport.h"
#include "editor-support/studio/loaders/CsdToBinaryConverter.h"

using namespace cairn;
using studio::CsdToBinaryConverter;

namespace {

class CsdActionBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string text = test::readFile(test::fixturePath("studio/animation.csd"));
        ASSERT_EQ(doc.Parse(text.c_str(), text.size()), tinyxml2::XML_SUCCESS);
        conv = CsdToBinaryConverter::getInstance();
        ASSERT_NE(conv, nullptr);
        conv->clearLists();
        const tinyxml2::XMLElement* content = doc.FirstChildElement("Content");
        const tinyxml2::XMLElement* animation = content->FirstChildElement("Animation");
        auto action = conv->createNodeAction(b, animation);
        auto clips = conv->createAnimationList(b, content->FirstChildElement("AnimationList"));
        auto plists = b.CreateVector(conv->plists());
        auto root = CreateCSBRootTable(b, 0, plists, 0, 0, action, clips);
        b.Finish(root);
        csb = GetCSBRootTable(b.GetBufferPointer());
    }
    void TearDown() override { conv->clearLists(); }

    const CSBTimelineTable* timeline(size_t i) const { return csb->action()->timeLines()->Get(i); }

    tinyxml2::XMLDocument doc;
    flatbuffers::FlatBufferBuilder b;
    CsdToBinaryConverter* conv = nullptr;
    const CSBRootTable* csb = nullptr;
};

}  // namespace

TEST_F(CsdActionBuilderTest, ActionClipsAndTimelineOrder) {
    const CSBNodeActionTable* a = csb->action();
    EXPECT_EQ(a->duration(), 60);
    // No "Speed": nothing is stored, so the reader sees 0.
    EXPECT_FLOAT_EQ(a->speed(), 0.0f);
    EXPECT_STREQ(a->currentAnimationName()->c_str(), "run");
    ASSERT_EQ(a->timeLines()->size(), 7u);
    EXPECT_EQ(timeline(0)->actionTag(), 5);
    EXPECT_STREQ(timeline(0)->property()->c_str(), "VisibleForFrame");
    // A property with no frame kind contributes no frames.
    EXPECT_STREQ(timeline(1)->property()->c_str(), "Rotation");
    EXPECT_EQ(timeline(1)->frames()->size(), 0u);
    ASSERT_EQ(csb->animationList()->size(), 2u);
    EXPECT_STREQ(csb->animationList()->Get(1)->name()->c_str(), "jump");
    EXPECT_EQ(csb->animationList()->Get(1)->startIndex(), 31);
    EXPECT_EQ(csb->animationList()->Get(1)->endIndex(), 60);
}

TEST_F(CsdActionBuilderTest, FrameKinds) {
    auto frames = timeline(0)->frames();
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_TRUE(frames->Get(0)->boolFrame()->value());
    EXPECT_TRUE(frames->Get(1)->boolFrame()->value());
    EXPECT_TRUE(frames->Get(1)->boolFrame()->tween());
    EXPECT_FALSE(frames->Get(2)->boolFrame()->value());
    EXPECT_FALSE(frames->Get(2)->boolFrame()->tween());
    EXPECT_EQ(frames->Get(2)->boolFrame()->frameIndex(), 10);
    // Only the selected field of the wrapper is written.
    EXPECT_EQ(frames->Get(0)->pointFrame(), nullptr);

    const CSBBlendFrameTable* blend = timeline(2)->frames()->Get(0)->blendFrame();
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->blendFunc()->src(), 1);
    EXPECT_EQ(blend->blendFunc()->dst(), 771);
    EXPECT_EQ(blend->easingData(), nullptr);

    const CSBColorFrameTable* color = timeline(3)->frames()->Get(0)->colorFrame();
    EXPECT_EQ(color->color()->r(), 44);
    EXPECT_EQ(color->color()->g(), 2);
    EXPECT_EQ(color->color()->a(), 255);

    auto points = timeline(4)->frames();
    const CSBEasingDataTable* e = points->Get(0)->pointFrame()->easingData();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type(), 3);
    ASSERT_EQ(e->points()->size(), 2u);
    EXPECT_FLOAT_EQ(e->points()->Get(0)->x(), 0.1f);
    EXPECT_FLOAT_EQ(e->points()->Get(1)->y(), 0.4f);
    EXPECT_FLOAT_EQ(points->Get(0)->pointFrame()->position()->y(), 5.5f);
    // An easing element without "Type" stores no type; one without points
    // still stores an empty list; a frame without children has no easing.
    EXPECT_EQ(points->Get(1)->pointFrame()->easingData()->type(), -1);
    EXPECT_EQ(points->Get(1)->pointFrame()->easingData()->points()->size(), 0u);
    EXPECT_EQ(points->Get(2)->pointFrame()->easingData(), nullptr);

    auto inner = timeline(5)->frames();
    const int types[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(inner->Get(i)->innerActionFrame()->innerActionType(), types[i]) << i;
    EXPECT_EQ(inner->Get(2)->innerActionFrame()->singleFrameIndex(), 4);
    EXPECT_STREQ(inner->Get(2)->innerActionFrame()->currentAniamtionName()->c_str(), "idle");
}

TEST_F(CsdActionBuilderTest, TextureFrameAppendsPlistsAsItReadsChildren) {
    const CSBTextureFrameTable* t = timeline(6)->frames()->Get(0)->textureFrame();
    EXPECT_STREQ(t->textureFile()->path()->c_str(), "hero.png");
    EXPECT_STREQ(t->textureFile()->plistFile()->c_str(), "sheet.plist");
    EXPECT_EQ(t->textureFile()->resourceType(), 1);
    // The easing element came first and its numeric "Type" counts as a
    // sheet frame: the plist read so far (none) went in before the real one.
    ASSERT_EQ(csb->textures()->size(), 2u);
    EXPECT_STREQ(csb->textures()->Get(0)->c_str(), "");
    EXPECT_STREQ(csb->textures()->Get(1)->c_str(), "sheet.plist");
}

TEST(CsdToBinaryConverter, ResourceTypesAndPlistList) {
    CsdToBinaryConverter* conv = CsdToBinaryConverter::getInstance();
    ASSERT_EQ(conv, CsdToBinaryConverter::getInstance());
    for (const char* zero : {"Normal", "Default"}) EXPECT_EQ(conv->resourceTypeFromCsd(zero), 0) << zero;
    for (const char* one : {"normal", "", "PlistSubImage", "1"}) EXPECT_EQ(conv->resourceTypeFromCsd(one), 1) << one;
    if (!conv->isSimulatorMode()) {
        EXPECT_EQ(conv->resourceTypeFromCsd("MarkedSubImage"), 1);
    }
    conv->enterSimulatorMode();
    EXPECT_EQ(conv->resourceTypeFromCsd("MarkedSubImage"), 0);
    EXPECT_EQ(conv->resourceTypeFromCsd("normal"), 1);

    flatbuffers::FlatBufferBuilder b;
    conv->clearLists();
    auto s = b.CreateString("a.plist");
    conv->appendPlist(s);
    conv->appendPlist(s);
    EXPECT_EQ(conv->plists().size(), 2u);
    EXPECT_TRUE(conv->textureImages().empty());
    conv->clearLists();
    EXPECT_TRUE(conv->plists().empty());
}
