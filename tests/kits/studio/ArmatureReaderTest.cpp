// The armature readers: the XML, JSON and binary forms of one armature
// parsed into exact records, and bad documents giving none.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "editor-support/studio/armature/DataReaderHelper.h"

using namespace studio;
using Context = DataReaderHelper::DataReadContext;

namespace {

// The content comes back as one string, binary forms included, because the readers take the
// document itself and not a path.
std::string armatureFixture(const char* name) {
    return cairn::test::readFile(cairn::test::fixturePath(std::string("armature/") + name));
}

// Looks in the first animation alone and gives null when there is no animation, no such movement
// or no track for the bone. Callers assert on the result before they read its fields.
FrameData* frameOf(Context& ctx, const char* movement, const char* bone, int index) {
    if (ctx.animations.empty()) return nullptr;
    MovementData* mov = ctx.animations[0]->getMovement(movement);
    MovementBoneData* track = mov ? mov->getMovementBoneData(bone) : nullptr;
    return track ? track->getFrameData(index) : nullptr;
}

}  // namespace

TEST(ArmatureReader, XmlDocumentGivesExactRecords) {
    Context ctx;
    // The capture has to be in place before the read, since the checks for skipped parts below
    // look for names the reader logs on the way.
    cairn::test::LogCapture log;
    DataReaderHelper::readXmlData(armatureFixture("hero.xml"), &ctx);
    // ASSERT leaves the test at once on failure, which is needed wherever the next lines index the
    // list or follow the pointer. EXPECT lets the remaining checks run.
    ASSERT_EQ(ctx.armatures.size(), 1u);
    ArmatureData* armature = ctx.armatures[0];
    EXPECT_EQ(armature->name, "hero");
    BoneData* arm = armature->getBoneData("arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->parentName, "body");
    EXPECT_EQ(arm->zOrder, 2);
    ASSERT_EQ(arm->displayDataList.size(), 2);
    EXPECT_EQ(arm->getDisplayData(0)->displayType, DISPLAY_SPRITE);
    EXPECT_EQ(arm->getDisplayData(1)->displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(arm->getDisplayData(1)->displayName, "sword");

    // The animation without an armature of its name is left out.
    ASSERT_EQ(ctx.animations.size(), 1u);
    MovementData* run = ctx.animations[0]->getMovement("run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->duration, 9);
    EXPECT_EQ(run->durationTo, 2);
    EXPECT_EQ(run->durationTween, 8);
    EXPECT_FALSE(run->loop);
    EXPECT_EQ(run->tweenEasing, 0);  // "NaN"
    // A track that is left out must be missing from the movement and also named in the log, so
    // that a dropped part of a document can be noticed.
    EXPECT_EQ(run->getMovementBoneData("ghost"), nullptr);
    EXPECT_TRUE(log.contains("ghost"));
    EXPECT_TRUE(log.contains("nobody"));

    MovementBoneData* body = run->getMovementBoneData("body");
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->delay, 2);
    EXPECT_FLOAT_EQ(body->scale, 2);
    // Frame indexes are start times. The last frame of the document starts at 5 and lasts 4, so a
    // closing frame is added at 5 + 4 = 9, and the track's duration is 9 as well.
    ASSERT_EQ(body->frameList.size(), 4);
    const int indexes[] = {0, 2, 5, 9};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(body->getFrameData(i)->frameIndex, indexes[i]);
    EXPECT_FLOAT_EQ(body->duration, 9);
    FrameData* f0 = body->getFrameData(0);
    EXPECT_FLOAT_EQ(f0->x, 10);
    EXPECT_FLOAT_EQ(f0->y, -10);
    // Skews are kept in radians: 1.5708 is a quarter turn, or 90 degrees. The tolerance leaves
    // room for rounding in the conversion.
    EXPECT_NEAR(f0->skewX, 1.5708f, 1e-4);
    EXPECT_NEAR(f0->skewY, -1.5708f, 1e-4);
    EXPECT_EQ(f0->tweenEasing, 3);
    EXPECT_EQ(f0->eventName, "step");
    EXPECT_TRUE(f0->useColor);
    // The conversion to an integer drops the fraction instead of rounding, which is why the result
    // is 254 and not 255.
    EXPECT_EQ(f0->a, 254);  // 2.55 * 100 lies just below 255
    EXPECT_EQ(f0->b, 100);
    FrameData* f1 = body->getFrameData(1);
    EXPECT_EQ(f1->a, 137);
    EXPECT_EQ(f1->tweenEasing, 5);
    EXPECT_EQ(f1->blendFunc.src, 0x306u);
    EXPECT_EQ(f1->blendFunc.dst, 0x303u);
    FrameData* f2 = body->getFrameData(2);
    EXPECT_EQ(f2->blendFunc.src, 0x302u);
    EXPECT_EQ(f2->blendFunc.dst, 1u);
    FrameData* closing = body->getFrameData(3);
    // The closing frame has to be an object of its own. If the list held the last frame twice,
    // setting the index 9 on one entry would also move the frame that starts at 5. Its other
    // values, such as duration and skew, match those of the frame before it.
    EXPECT_NE(closing, f2);
    EXPECT_EQ(closing->duration, 4);
    EXPECT_EQ(closing->tweenEasing, 7);
    EXPECT_FLOAT_EQ(closing->skewX, f2->skewX);

    // A child frame equal to its parent's is the identity in parent space.
    FrameData* child = frameOf(ctx, "run", "arm", 0);
    ASSERT_NE(child, nullptr);
    // The parent's frame lies at (10, -10) with a quarter turn. Taken relative to it, an equal
    // frame has no offset, no skew and scale 1. The values are compared with a tolerance because
    // the change of space leaves small rounding errors.
    EXPECT_NEAR(child->x, 0, 1e-4);
    EXPECT_NEAR(child->y, 0, 1e-4);
    EXPECT_NEAR(child->skewX, 0, 1e-5);
    EXPECT_NEAR(child->scaleX, 1, 1e-5);
    EXPECT_FLOAT_EQ(run->getMovementBoneData("arm")->delay, -0.5f);

    MovementData* idle = ctx.animations[0]->getMovement("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->tweenEasing, 3);
    MovementBoneData* idleBody = idle->getMovementBoneData("body");
    EXPECT_FLOAT_EQ(idleBody->delay, -2);  // the second "body" element is skipped
    // Unwrap: -172 then 172 degrees are more than half a turn apart.
    const float first = idleBody->getFrameData(0)->skewX, second = idleBody->getFrameData(1)->skewX;
    // The first frame gains a full turn: -172 + 360 = 188 degrees. The way to the second frame at
    // 172 is then 16 degrees instead of 344, so a tween takes the short way round. The second
    // frame keeps its value.
    EXPECT_NEAR(first, -172 * 0.017453292f + 6.2831855f, 1e-4);
    EXPECT_NEAR(second, 172 * 0.017453292f, 1e-4);
    // A track without frames gets no closing frame.
    EXPECT_EQ(idle->getMovementBoneData("arm")->frameList.size(), 0);

    ASSERT_EQ(ctx.textures.size(), 1u);  // the one of width 0 is left out
    TextureData* tex = ctx.textures[0];
    EXPECT_FLOAT_EQ(tex->pivotX, 0.25f);
    EXPECT_FLOAT_EQ(tex->pivotY, 0.75f);
    // The width serves to sort out textures in this form, but the record of the kept one still
    // holds 0. The JSON and binary forms do fill this field.
    EXPECT_EQ(tex->width, 0);
    ASSERT_EQ(tex->contours.size(), 1);
    ASSERT_EQ(tex->getContourData(0)->vertices.size(), 2u);
    EXPECT_FLOAT_EQ(tex->getContourData(0)->vertices[1].y, -4);
    EXPECT_TRUE(log.contains("flat"));
}

TEST(ArmatureReader, XmlVersionTwoReadsTheOtherAttributes) {
    Context ctx;
    DataReaderHelper::readXmlData(armatureFixture("hero_v2.xml"), &ctx);
    // The version is stored in the context, and it decides which attributes give a frame its
    // position. The same frame of the same bone reads (10, -10) from the other XML fixture and
    // (99, -99) from this one.
    EXPECT_FLOAT_EQ(ctx.xmlVersion, 2.0f);
    FrameData* f0 = frameOf(ctx, "run", "body", 0);
    ASSERT_NE(f0, nullptr);
    EXPECT_FLOAT_EQ(f0->x, 99);
    EXPECT_FLOAT_EQ(f0->y, -99);
    ASSERT_EQ(ctx.textures.size(), 1u);
    EXPECT_FLOAT_EQ(ctx.textures[0]->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(ctx.textures[0]->pivotY, 0.5f);
}

// An object-valued member of the binary form, direct or wrapped, gives the
// bone its colour: the "color" member from 1.1, the first member below it.
TEST(ArmatureReader, BinaryColourMembersReadInBothForms) {
    Context ctx;
    DataReaderHelper::readBinaryData(armatureFixture("colours.csb"), &ctx);
    // The count must hold before the loop, because the cases address the armatures by their place
    // in the document.
    ASSERT_EQ(ctx.armatures.size(), 2u);
    struct Case {
        int armature;
        const char* bone;
        int a, r, g, b;
    };
    // Each channel value occurs once in the table, so swapped channels, a mixed-up bone or the
    // wrong armature cannot pass by chance.
    const Case cases[] = {
        {0, "direct", 10, 20, 30, 40},
        {0, "wrapped", 50, 60, 70, 80},
        {1, "direct", 11, 21, 31, 41},
        {1, "wrapped", 51, 61, 71, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ctx.armatures[c.armature]->name + " " + c.bone);
        BoneData* bone = ctx.armatures[c.armature]->getBoneData(c.bone);
        ASSERT_NE(bone, nullptr);
        EXPECT_TRUE(bone->useColor);
        // The four channels are compared as one vector, in the order a, r, g, b on both sides, so
        // that a failure prints the whole colour.
        EXPECT_EQ(std::vector<int>({bone->a, bone->r, bone->g, bone->b}), std::vector<int>({c.a, c.r, c.g, c.b}));
    }
}

// The JSON and binary forms of one armature: the same records except where
// the two forms are known to differ.
TEST(ArmatureReader, JsonAndBinaryFormsGiveTheSameRecords) {
    // Two contexts keep the records of the two forms apart. A shared one would gather both, and
    // the counts of 1 below would fail.
    Context json, csb;
    DataReaderHelper::readJsonData(armatureFixture("hero.ExportJson"), &json);
    DataReaderHelper::readBinaryData(armatureFixture("hero.csb"), &csb);
    for (Context* ctx : {&json, &csb}) {
        // The address tells which form is being checked. Expected values that depend on this flag
        // mark the places where the forms differ, and the rest must agree.
        const bool isJson = ctx == &json;
        SCOPED_TRACE(isJson ? "json" : "csb");
        EXPECT_FLOAT_EQ(ctx->contentScale, 0.5f);
        ASSERT_EQ(ctx->armatures.size(), 1u);
        ArmatureData* armature = ctx->armatures[0];
        EXPECT_EQ(armature->name, "hero");
        // This version lies below 0.3 and below 1.0, so closing frames are added and skews are
        // unwrapped here. The JSON test with version 1.1 covers the other side of both limits.
        EXPECT_FLOAT_EQ(armature->dataVersion, 0.2f);
        BoneData* body = armature->getBoneData("body");
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->x, 5);
        EXPECT_FLOAT_EQ(body->y, -2);
        EXPECT_EQ(body->zOrder, 1);
        EXPECT_FLOAT_EQ(body->skewX, 0.5f);
        EXPECT_FLOAT_EQ(body->scaleX, 2);
        EXPECT_FLOAT_EQ(body->scaleY, 1);
        EXPECT_FALSE(body->useColor);
        ASSERT_EQ(body->displayDataList.size(), isJson ? 5 : 4);  // binary drops the one without displayType
        // The list holds base pointers, so the cast checks that the concrete record is one with
        // skin data. It gives null for another type.
        auto* skin = dynamic_cast<SpriteDisplayData*>(body->getDisplayData(0));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->displayName, "body.png");
        EXPECT_FLOAT_EQ(skin->skinData.x, 2);
        EXPECT_FLOAT_EQ(skin->skinData.scaleX, 3);
        // The skin's skew is one of the differences: it arrives from JSON, while the binary form
        // leaves it at 0.
        EXPECT_FLOAT_EQ(skin->skinData.skewX, isJson ? 1.0f : 0.0f);
        EXPECT_EQ(body->getDisplayData(1)->displayType, DISPLAY_ARMATURE);
        EXPECT_EQ(body->getDisplayData(1)->displayName, "sword");
        EXPECT_EQ(body->getDisplayData(2)->displayType, DISPLAY_PARTICLE);
        EXPECT_EQ(body->getDisplayData(2)->displayName, "fx.plist");  // no base directory here
        // A display type outside the named ones is not dropped. Its number is kept, and the record
        // is a sprite display with an empty name.
        EXPECT_EQ(body->getDisplayData(3)->displayType, 7);
        EXPECT_NE(dynamic_cast<SpriteDisplayData*>(body->getDisplayData(3)), nullptr);
        EXPECT_EQ(body->getDisplayData(3)->displayName, "");
        EXPECT_EQ(armature->getBoneData("arm")->parentName, "body");

        ASSERT_EQ(ctx->animations.size(), 1u);
        MovementData* run = ctx->animations[0]->getMovement("run");
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->duration, 10);
        EXPECT_EQ(run->durationTo, 3);
        EXPECT_EQ(run->durationTween, 9);
        EXPECT_FALSE(run->loop);
        EXPECT_FLOAT_EQ(run->scale, 2);
        EXPECT_EQ(run->tweenEasing, 4);
        // "sc" without "dr": JSON ignores it.
        EXPECT_FLOAT_EQ(ctx->animations[0]->getMovement("idle")->scale, isJson ? 1.0f : 2.0f);

        MovementBoneData* track = run->getMovementBoneData("body");
        ASSERT_NE(track, nullptr);
        EXPECT_FLOAT_EQ(track->delay, 3);
        ASSERT_EQ(track->frameList.size(), 3);
        EXPECT_EQ(track->getFrameData(0)->frameIndex, 0);
        // The frame starting at 2 lasts 3, which puts the closing frame at 2 + 3 = 5 and makes the
        // track's duration 5.
        EXPECT_EQ(track->getFrameData(1)->frameIndex, 2);
        EXPECT_EQ(track->getFrameData(2)->frameIndex, 5);
        EXPECT_FLOAT_EQ(track->duration, 5);
        FrameData* f0 = track->getFrameData(0);
        // The stored skews 3.0 and -3.0 are 6.0 apart, more than half a turn (about 3.14). A full
        // turn is taken off the first, giving about -3.283, and the step to the next frame shrinks
        // to about 0.283.
        EXPECT_NEAR(f0->skewX, 3.0f - 6.2831855f, 1e-5);  // unwrapped below 1.0
        EXPECT_FLOAT_EQ(track->getFrameData(1)->skewX, -3.0f);
        EXPECT_FLOAT_EQ(track->getFrameData(1)->x, 4);
        EXPECT_EQ(f0->tweenEasing, 1);
        EXPECT_EQ(f0->displayIndex, 1);
        EXPECT_FALSE(f0->tweenFrame);
        EXPECT_EQ(f0->eventName, "hit");
        EXPECT_EQ(f0->blendFunc.src, 770u);
        EXPECT_EQ(f0->blendFunc.dst, 1u);
        // The count guards the read of index 2, the last parameter that was filled.
        ASSERT_EQ(f0->easingParamCount, 3);
        EXPECT_FLOAT_EQ(f0->easingParams[2], 0.3f);
        FrameData* closing = track->getFrameData(2);
        EXPECT_NE(closing, track->getFrameData(1));
        EXPECT_EQ(closing->duration, 3);
        // This start must still be 2 after the closing frame got 5, which holds only if the
        // closing frame is a separate copy.
        EXPECT_EQ(track->getFrameData(1)->frameIndex, 2);
        EXPECT_EQ(run->getMovementBoneData("arm")->frameList.size(), 0);

        ASSERT_EQ(ctx->textures.size(), 1u);
        TextureData* tex = ctx->textures[0];
        EXPECT_FLOAT_EQ(tex->width, 40);
        EXPECT_FLOAT_EQ(tex->pivotX, isJson ? 0.0f : 0.5f);
        ASSERT_EQ(tex->contours.size(), 1);
        const auto& v = tex->getContourData(0)->vertices;
        ASSERT_EQ(v.size(), 3u);
        // The document lists the point with x = 1 first and (5, 6) last, and the record reverses
        // them. Code that depends on the winding of a contour has to count on this order.
        EXPECT_FLOAT_EQ(v[0].x, 5);  // stored last to first
        EXPECT_FLOAT_EQ(v[0].y, 6);
        EXPECT_FLOAT_EQ(v[2].x, 1);

        // Reading only queues the atlas names, without an extension and in order. They are still
        // waiting here because nothing has taken them off.
        ASSERT_EQ(ctx->pendingAtlasPaths.size(), 2u);
        EXPECT_EQ(ctx->pendingAtlasPaths[0], "sheet");
        EXPECT_EQ(ctx->pendingAtlasPaths[1], "fx");
    }
}

TEST(ArmatureReader, JsonVersionRulesAndColour) {
    // Version 1.1 is above both limits, 0.3 for closing frames and 1.0 for unwrapping. The
    // document carries a "dr" and the skew pair 3.0 and -3.0 so that applying one of the older
    // rules would show in the records.
    const char* doc = R"({"armature_data": [{"name": "a", "version": 1.1, "bone_data": [
        {"name": "b", "color": {"a": 10, "r": 20}}]}],
      "animation_data": [{"name": "a", "mov_data": [{"name": "m", "mov_bone_data": [
        {"name": "b", "frame_data": [{"fi": 4, "dr": 7, "kX": 3.0}, {"fi": 9, "kX": -3.0}]}]}]}]})";
    Context ctx;
    // The three bytes in front are the UTF-8 byte order mark, which the JSON reader has to skip
    // before it parses.
    DataReaderHelper::readJsonData(std::string("\xEF\xBB\xBF") + doc, &ctx);
    ASSERT_EQ(ctx.armatures.size(), 1u);
    BoneData* bone = ctx.armatures[0]->getBoneData("b");
    EXPECT_TRUE(bone->useColor);
    EXPECT_EQ(bone->a, 10);
    EXPECT_EQ(bone->r, 20);
    // A channel missing from the colour object is full, not zero.
    EXPECT_EQ(bone->g, 255);
    MovementBoneData* track = ctx.animations[0]->getMovement("m")->getMovementBoneData("b");
    ASSERT_EQ(track->frameList.size(), 2);  // no closing frame from 0.3 on
    // The start comes straight from "fi". Adding up durations, as older versions do, would have
    // put the first frame at 0.
    EXPECT_EQ(track->getFrameData(0)->frameIndex, 4);
    EXPECT_EQ(track->getFrameData(0)->duration, 1);        // "dr" is not read
    EXPECT_FLOAT_EQ(track->getFrameData(0)->skewX, 3.0f);  // no unwrap from 1.0 on
    // No durations are summed under this rule, so the track's own stays 0 although its frames lie
    // at 4 and 9.
    EXPECT_FLOAT_EQ(track->duration, 0);
}

TEST(ArmatureReader, BadDocumentsGiveNoRecords) {
    const std::string csb = armatureFixture("hero.csb");
    const std::string json = armatureFixture("hero.ExportJson");
    struct Case {
        const char* what;
        DataReaderHelper::FileKind kind;
        std::string content;
    };
    // The truncated cases are cut from good fixtures, so the cut is the only thing wrong with
    // them. The binary fixture must be longer than 100 bytes, or substr would return the whole
    // valid document.
    const Case cases[] = {
        {"truncated JSON", DataReaderHelper::FileKind::Json, json.substr(0, json.size() / 2)},
        {"empty JSON", DataReaderHelper::FileKind::Json, ""},
        {"rootless XML", DataReaderHelper::FileKind::Xml, "<!-- nothing -->"},
        {"empty XML", DataReaderHelper::FileKind::Xml, ""},
        {"truncated binary", DataReaderHelper::FileKind::Binary, csb.substr(0, 100)},
        {"empty binary", DataReaderHelper::FileKind::Binary, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context and a new capture for each case keep the records and messages of one from
        // hiding the failure of the next.
        Context ctx;
        cairn::test::LogCapture log;
        if (c.kind == DataReaderHelper::FileKind::Json) DataReaderHelper::readJsonData(c.content, &ctx);
        if (c.kind == DataReaderHelper::FileKind::Xml) DataReaderHelper::readXmlData(c.content, &ctx);
        if (c.kind == DataReaderHelper::FileKind::Binary) DataReaderHelper::readBinaryData(c.content, &ctx);
        // A document that breaks off must not leave half of its records behind, even if its first
        // part could be read.
        EXPECT_TRUE(ctx.armatures.empty() && ctx.animations.empty() && ctx.textures.empty());
        // The failure must also leave at least one line in the log, since these calls give no
        // result to check.
        EXPECT_FALSE(log.lines().empty());
    }
}

TEST(ArmatureReader, ShortBinaryObjectsAreSkippedNotReadPast) {
    Context ctx;
    cairn::test::LogCapture log;
    // Objects with too few members stand among complete ones here. A reader that took the missing
    // members from whatever follows would give wrong values for the complete objects or too many
    // records.
    DataReaderHelper::readBinaryData(armatureFixture("short.csb"), &ctx);
    ASSERT_EQ(ctx.armatures.size(), 1u);  // the three-member armature is left out
    ArmatureData* kept = ctx.armatures[0];
    EXPECT_EQ(kept->name, "kept");
    BoneData* bone = kept->getBoneData("b");
    ASSERT_NE(bone, nullptr);
    // Skipping the short display moves the complete one up to index 0.
    ASSERT_EQ(bone->displayDataList.size(), 1);  // a one-member display has no displayType
    EXPECT_EQ(bone->getDisplayData(0)->displayName, "y");
    EXPECT_EQ(kept->boneDatas.size(), 2);  // the member-less bone reads with defaults
    ASSERT_EQ(ctx.textures.size(), 1u);
    ASSERT_EQ(ctx.textures[0]->contours.size(), 1);
    const auto& v = ctx.textures[0]->getContourData(0)->vertices;
    ASSERT_EQ(v.size(), 1u);
    EXPECT_FLOAT_EQ(v[0].x, 2);
    EXPECT_FLOAT_EQ(v[0].y, 3);
    EXPECT_EQ(ctx.pendingAtlasPaths, std::deque<std::string>{"nodot"});
    EXPECT_TRUE(log.contains("armature with 2 members"));
}
