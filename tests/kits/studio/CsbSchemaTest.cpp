// The binary scene schema: what readers see for absent fields and how the
// structs lie in the buffer.
#include <flatbuffers/flatbuffers.h>
#include <flatbuffers/minireflect.h>
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "editor-support/studio/csb_generated.h"

using namespace cairn;

namespace {

std::string schemaFixture(const char* name) { return test::readFile(test::fixturePath(std::string("studio/") + name)); }

}  // namespace

TEST(CsbSchema, OptionsWithOnlyANameReadDefaults) {
    std::string bytes = schemaFixture("options_sparse.csb");
    ASSERT_FALSE(bytes.empty());
    auto* o = flatbuffers::GetRoot<CSBNodeOptionsTable>(bytes.data());
    EXPECT_STREQ(o->name()->c_str(), "bare");
    EXPECT_EQ(o->actionTag(), 0);
    EXPECT_TRUE(o->visible());
    EXPECT_EQ(o->alpha(), 255);
    EXPECT_EQ(o->zOrder(), 0);
    EXPECT_EQ(o->position(), nullptr);
    EXPECT_EQ(o->color(), nullptr);
    EXPECT_EQ(o->layoutComponent(), nullptr);
    EXPECT_EQ(o->customProperty(), nullptr);
}

TEST(CsbSchema, FullOptionsAndTreeRoundTripThroughFlatc) {
    std::string bytes = schemaFixture("options_full.csb");
    auto* o = flatbuffers::GetRoot<CSBNodeOptionsTable>(bytes.data());
    EXPECT_EQ(o->actionTag(), 77);
    EXPECT_FALSE(o->visible());
    EXPECT_EQ(o->alpha(), 128);
    ASSERT_NE(o->color(), nullptr);
    // Stored alpha first: the bytes in the buffer are a, r, g, b.
    const auto* c = reinterpret_cast<const uint8_t*>(o->color());
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(c[2], 3);
    EXPECT_EQ(c[3], 4);
    EXPECT_EQ(o->color()->r(), 2);
    EXPECT_FLOAT_EQ(o->anchorPoint()->y(), 0.25f);
    EXPECT_FLOAT_EQ(o->size()->height(), 50.f);
    // Reflected names let any table be printed.
    std::string text =
        flatbuffers::FlatBufferToString(reinterpret_cast<const uint8_t*>(bytes.data()), CSBNodeOptionsTableTypeTable());
    EXPECT_NE(text.find("customProperty: \"prop\""), std::string::npos) << text;

    std::string tree = schemaFixture("node_full.csb");
    auto* root = GetCSBRootTable(tree.data());
    ASSERT_NE(root->nodeTree(), nullptr);
    EXPECT_STREQ(root->nodeTree()->classname()->c_str(), "Node");
    ASSERT_EQ(root->nodeTree()->children()->size(), 1u);
    EXPECT_STREQ(root->nodeTree()->children()->Get(0)->customClassName()->c_str(), "MySprite");
    EXPECT_STREQ(root->textures()->Get(0)->c_str(), "sheet.plist");
    EXPECT_EQ(root->action(), nullptr);
    EXPECT_EQ(schemaFixture("node_sparse.csb").empty(), false);
}

TEST(CsbSchema, FieldPastAShortVtableIsDefaultWhateverFollows) {
    // Vtable of 6 bytes (field 0 only), then bytes that would read as
    // non-zero entries for fields 1 and 2 had the vtable been longer.
    alignas(8) uint8_t buf[32] = {};
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(buf + at, &v, 2); };
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(buf + at, &v, 4); };
    put32(0, 12);       // root table at 12
    put16(4, 6);        // vtable size
    put16(6, 8);        // table size
    put16(8, 4);        // field 0 at table + 4
    put16(10, 0x0404);  // bytes behind the vtable
    put32(12, 12 - 4);  // table: soffset back to the vtable at 4
    put32(16, 0x7f7f7f7f);
    put32(20, 0x01010101);
    auto* tl = flatbuffers::GetRoot<CSBTimelineTable>(buf);
    EXPECT_EQ(tl->actionTag(), 0);
    EXPECT_EQ(tl->frames(), nullptr);
    auto* frame = flatbuffers::GetRoot<CSBBoolFrameTable>(buf);
    EXPECT_TRUE(frame->tween());
    EXPECT_TRUE(frame->value());
    EXPECT_EQ(frame->frameIndex(), 0x7f7f7f7f);
}
