// The common node and widget options: what is applied, what is skipped when
// it equals the default, the extension component, the layout component, and
// the .csd builders' start values and parsing.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "StudioTestSupport.h"
#include "editor-support/studio/readers/SingleNodeReader.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"
#include "editor-support/studio/timeline/ComExtensionData.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"

using namespace cairn;
using studio::ComExtensionData;

namespace {

// The start values for one options table, of which each test changes only those it is about. Scale
// 1, skew 0 and anchor 0.5, 0.5 are the values that a plain node's reader skips, so a test has to
// move away from them to see a write.
struct NodeFields {
    CSBVec2 position{3, 4};
    CSBVec2 scale{1, 1};
    CSBVec2 anchor{0.5f, 0.5f};
    CSBVec2 skew{0, 0};
    int zOrder = 0;
    bool visible = true;
    uint8_t alpha = 255;
    bool ignoreSize = false;
    bool withLayout = false;
    std::string hEdge, vEdge;
};

// One node options table in a buffer of its own.
class OptionsBuffer {
public:
    explicit OptionsBuffer(const NodeFields& f, const std::string& custom = "data", int actionTag = 7) {
        // Left as a null offset unless the layout is asked for. The builder does not store a null
        // offset, so the reader then sees a table without a layout rather than one with empty
        // settings.
        flatbuffers::Offset<CSBLayoutComponentTable> layout;
        if (f.withLayout)
            layout = CreateCSBLayoutComponentTableDirect(_b, true, false, 0.25f, 0, false, true, 0, 0.5f, true, false,
                                                         f.hEdge.c_str(), f.vEdge.c_str(), 1, 2, 3, 4);
        // Alpha comes first, so the colour read back is 10, 20, 30. Its 9 differs from the
        // separate alpha field on purpose of the checks: the opacity expected later is that
        // field's value.
        const CSBColor color(9, 10, 20, 30);
        const CSBSize size(40, 50);
        _b.Finish(CreateCSBNodeOptionsTableDirect(_b, "hero", actionTag, &f.skew, f.zOrder, f.visible, f.alpha, 11,
                                                  &f.position, &f.scale, &f.anchor, &color, &size, false, false,
                                                  f.ignoreSize, true, "", custom.c_str(), "Click", "onTap", layout));
    }
    // Only a name: no struct, no string but the name, no layout.
    OptionsBuffer() { _b.Finish(CreateCSBNodeOptionsTableDirect(_b, "bare")); }
    // The pointer leads into the builder's memory, so the OptionsBuffer must outlive every use of
    // it. That is why the tests keep it in a named local.
    const flatbuffers::Table* table() const { return flatbuffers::GetRoot<flatbuffers::Table>(_b.GetBufferPointer()); }

private:
    flatbuffers::FlatBufferBuilder _b;
};

// Gives null when the node has no such component, which some tests expect; the others ASSERT on it
// before reading. The node itself must not be null.
ComExtensionData* extension(Node* n) {
    return dynamic_cast<ComExtensionData*>(n->getComponent(ComExtensionData::COMPONENT_NAME));
}

}  // namespace

TEST(ComExtensionDataTest, FreshComponentAndTagKeptInTimelineData) {
    ComExtensionData* com = ComExtensionData::create();
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(com->getName(), "ComExtensionData");
    EXPECT_EQ(com->getCustomProperty(), "");
    EXPECT_EQ(com->getActionTag(), 0);
    com->setActionTag(7);
    EXPECT_EQ(com->getActionTag(), 7);
    ASSERT_NE(com->getTimelineData(), nullptr);
    // The same tag is read through the timeline data, so the component and its data must agree
    // after one setter call.
    EXPECT_EQ(com->getTimelineData()->getActionTag(), 7);
}

TEST(NodeReaderTest, AppliesTheCommonOptionsAndSkipsDefaults) {
    NodeFields f;
    f.scale = CSBVec2(2, 1);
    f.skew = CSBVec2(0, 15);
    f.zOrder = 4;
    f.visible = false;
    f.alpha = 128;
    OptionsBuffer opts(f);
    Node* n = Node::create();
    // The scale and skew start at values other than the defaults. A skipped option leaves 3 and 5
    // in place, while a written default would show up as 1 and 0.
    n->setScaleY(3);
    n->setRotationSkewX(5);
    studio::NodeReader::getInstance()->applyOptions(n, opts.table());
    EXPECT_EQ(n->getName(), "hero");
    EXPECT_EQ(n->getPosition(), Vec2(3, 4));
    EXPECT_FLOAT_EQ(n->getScaleX(), 2);
    EXPECT_FLOAT_EQ(n->getScaleY(), 3);  // 1 in the file: left alone
    EXPECT_FLOAT_EQ(n->getRotationSkewX(), 5);
    EXPECT_FLOAT_EQ(n->getRotationSkewY(), 15);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 0));  // 0.5, 0.5 is skipped on a plain node
    EXPECT_EQ(n->getLocalZOrder(), 4);
    EXPECT_FALSE(n->isVisible());
    EXPECT_TRUE(n->getContentSize().equals(Size(40, 50)));
    // The value of the alpha field, not the 9 carried in the colour.
    EXPECT_EQ(n->getOpacity(), 128);
    EXPECT_EQ(n->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(n->getTag(), 11);
    EXPECT_TRUE(n->isCascadeColorEnabled());
    EXPECT_TRUE(n->isCascadeOpacityEnabled());
    ASSERT_NE(extension(n), nullptr);
    EXPECT_EQ(extension(n)->getCustomProperty(), "data");
    EXPECT_EQ(extension(n)->getActionTag(), 7);
    // The buffer holds no layout table, so no layout component may be added.
    EXPECT_EQ(n->getComponent(ui::LayoutComponent::kComponentName), nullptr);

    // One coordinate away from 0.5 is enough for the whole anchor to be applied, including the x
    // that equals the default.
    f.anchor = CSBVec2(0.5f, 0.6f);
    OptionsBuffer second(f, "again", 8);
    // The same node is read into a second time, so the custom property and action tag must be
    // replaced by the new values instead of keeping the first ones.
    studio::NodeReader::getInstance()->applyOptions(n, second.table());
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.6f));
    ASSERT_NE(extension(n), nullptr);
    EXPECT_EQ(extension(n)->getCustomProperty(), "again");
    EXPECT_EQ(extension(n)->getActionTag(), 8);
}

TEST(NodeReaderTest, LayoutSettingsAndEdgeTexts) {
    // The wanted edges are written as the enum's integer values, with 0 for a text that is not
    // recognised. The match is exact: "Top" and "leftedge" both give 0.
    struct Case {
        const char* h;
        const char* v;
        int wantH;
        int wantV;
    } cases[] = {
        {"LeftEdge", "BottomEdge", 1, 1}, {"RightEdge", "TopEdge", 2, 2},
        {"BothEdge", "BothEdge", 3, 3},   {"", "Top", 0, 0},
        {"leftedge", "", 0, 0},
    };
    for (const Case& c : cases) {
        NodeFields f;
        f.withLayout = true;
        f.hEdge = c.h;
        f.vEdge = c.v;
        OptionsBuffer opts(f);
        Node* n = studio::NodeReader::getInstance()->createNodeFromOptions(opts.table());
        auto* lc = dynamic_cast<ui::LayoutComponent*>(n->getComponent(ui::LayoutComponent::kComponentName));
        ASSERT_NE(lc, nullptr) << c.h;
        EXPECT_EQ(static_cast<int>(lc->getHorizontalEdge()), c.wantH) << c.h;
        // The buffer writes the X percent flag as true in every case. With "LeftEdge" the edge
        // becomes 1 and the flag must read false; with an empty text the edge stays 0 and the flag
        // survives.
        EXPECT_EQ(static_cast<int>(lc->getVerticalEdge()), c.wantV) << c.v;
        // An edge set after the percent flag replaces it, as in the editor.
        EXPECT_EQ(lc->isPositionPercentXEnabled(), c.wantH == 0) << c.h;
        // Only the flag is dropped by an edge; the stored percent stays, whatever the edge is.
        EXPECT_FLOAT_EQ(lc->getPositionPercentX(), 0.25f);
        EXPECT_TRUE(lc->isPercentHeightEnabled());
        EXPECT_FLOAT_EQ(lc->getPercentHeight(), 0.5f);
        EXPECT_TRUE(lc->isStretchWidthEnabled());
        // The four margins have four different values, so two of them swapped on the way would be
        // caught.
        EXPECT_FLOAT_EQ(lc->getLeftMargin(), 1);
        EXPECT_FLOAT_EQ(lc->getRightMargin(), 2);
        EXPECT_FLOAT_EQ(lc->getTopMargin(), 3);
        EXPECT_FLOAT_EQ(lc->getBottomMargin(), 4);
    }
}

TEST(NodeReaderTest, AbsentStructsReadAsStartValuesAndNoOptionsLeaveTheNode) {
    OptionsBuffer bare;
    Node* n = Node::create();
    n->setPosition(Vec2(9, 9));
    n->setScale(2);
    studio::NodeReader::getInstance()->applyOptions(n, bare.table());
    EXPECT_EQ(n->getName(), "bare");
    // An absent position is not skipped: it reads as 0, 0 and overwrites the 9, 9 set above,
    // unlike the scale below.
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(n->getScaleX(), 2);  // absent scale reads 1: skipped
    EXPECT_EQ(n->getColor(), Color3B(255, 255, 255));
    EXPECT_TRUE(n->getContentSize().equals(Size(0, 0)));
    // The extension component is added even when the table has no custom property and no action
    // tag.
    ASSERT_NE(extension(n), nullptr);
    EXPECT_EQ(extension(n)->getActionTag(), 0);

    // Null options still give a node, but nothing is applied to it, so it has no extension
    // component either.
    Node* untouched = studio::NodeReader::getInstance()->createNodeFromOptions(nullptr);
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(extension(untouched), nullptr);
}

TEST(SingleNodeReaderTest, ReadsTheNestedCommonOptions) {
    flatbuffers::FlatBufferBuilder b;
    // The common options sit one table deeper here, and the inner table must be finished before
    // the outer one starts.
    auto inner = CreateCSBNodeOptionsTableDirect(b, "single", 3);
    b.Finish(CreateCSBSingleNodeOptionsTable(b, inner));
    const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
    flatbuffers::Verifier v(b.GetBufferPointer(), b.GetSize());
    // The verifier walks the buffer within its size, so it runs before any field is read from the
    // table.
    EXPECT_TRUE(studio::SingleNodeReader::getInstance()->verifyOptions(v, table));
    Node* n = studio::SingleNodeReader::getInstance()->createNodeFromOptions(table);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getName(), "single");
    ASSERT_NE(extension(n), nullptr);
    EXPECT_EQ(extension(n)->getActionTag(), 3);
}

TEST(WidgetReaderTest, CommonWidgetOptions) {
    NodeFields f;
    f.ignoreSize = true;
    OptionsBuffer opts(f);
    auto* w = dynamic_cast<ui::Widget*>(studio::WidgetReader::getInstance()->createNodeFromOptions(opts.table()));
    ASSERT_NE(w, nullptr);
    // The file says true here and the widget must still end with false, so that the 40 by 50 size
    // from the file holds.
    EXPECT_FALSE(w->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(w->getContentSize().equals(Size(40, 50)));
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0.5f, 0.5f));  // widgets set it always
    EXPECT_EQ(w->getActionTag(), 7);
    EXPECT_TRUE(w->isTouchEnabled());
    EXPECT_EQ(w->getCallbackType(), "Click");
    EXPECT_EQ(w->getCallbackName(), "onTap");
    EXPECT_EQ(w->getTag(), 11);
    EXPECT_EQ(w->getColor(), Color3B(10, 20, 30));
    ASSERT_NE(extension(w), nullptr);
    EXPECT_EQ(extension(w)->getCustomProperty(), "data");
    EXPECT_EQ(w->getComponent(ui::LayoutComponent::kComponentName), nullptr);

    // Without fields 4 and 5: visible and opaque.
    OptionsBuffer bare;
    auto* plain = dynamic_cast<ui::Widget*>(studio::WidgetReader::getInstance()->createNodeFromOptions(bare.table()));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->getOpacity(), 255);
    EXPECT_FLOAT_EQ(plain->getScaleX(), 1);
}

// Both builders read one .csd element into options that read back through
// the verifier: the converter's buffers must pass it.
TEST(CsdNodeOptionsTest, BuildersParseAttributesAndChildren) {
    // Each case names its builder through the widget flag and carries its own check, because the
    // two builders start from different values and read different attributes.
    struct Case {
        const char* xml;
        bool widget;
        std::function<void(const CSBNodeOptionsTable*)> check;
    } cases[] = {
        {R"(<O Name="n" Visible="False" />)", false,
         [](const CSBNodeOptionsTable* o) {
             // The attribute given is "Visible", which does not count; without "VisibleForFrame"
             // the start value true remains.
             EXPECT_TRUE(o->visible());
             EXPECT_EQ(o->color()->r(), 255);
             EXPECT_EQ(o->color()->a(), 255);
             EXPECT_FLOAT_EQ(o->scale()->x(), 1);
             EXPECT_FLOAT_EQ(o->anchorPoint()->x(), 0);
             // The builder writes a layout table even when the element has no layout child. ASSERT
             // leaves only this lambda, which is enough to guard the line after it.
             ASSERT_NE(o->layoutComponent(), nullptr);
             EXPECT_EQ(o->callBackType(), nullptr);
         }},
        {R"(<O VisibleForFrame="true" Alpha="300" ActionTag="-12" Tag="x" CallBackType="Click" UserData="u">
              <Position X="1.5" Y="2" /><Scale ScaleX="2" ScaleY="3" /><CColor A="1" R="258" G="3" B="4" />
              <PreSize X="0.5" Y="0.25" /><Unknown X="9" /></O>)",
         true,
         [](const CSBNodeOptionsTable* o) {
             // Only the exact text "True" counts as true, so the lower-case "true" reads as false.
             EXPECT_FALSE(o->visible());
             // The alpha is kept in one byte, so 300 wraps to 300 - 256 = 44 instead of stopping
             // at 255.
             EXPECT_EQ(o->alpha(), 44);
             EXPECT_EQ(o->actionTag(), -12);
             // A text that is no number gives 0 and does not fail the build.
             EXPECT_EQ(o->tag(), 0);
             EXPECT_EQ(o->callBackType()->str(), "Click");
             // The attribute is absent, yet the widget builder stores an empty string, so the
             // pointer is not null.
             EXPECT_EQ(o->callBackName()->str(), "");
             EXPECT_EQ(o->customProperty()->str(), "u");
             EXPECT_FLOAT_EQ(o->position()->x(), 1.5f);
             EXPECT_FLOAT_EQ(o->scale()->y(), 3);
             // Colour parts wrap in the same way: 258 - 256 = 2.
             EXPECT_EQ(o->color()->r(), 2);
             EXPECT_EQ(o->color()->a(), 1);
             EXPECT_FLOAT_EQ(o->layoutComponent()->sizeXPercent(), 0.5f);
             EXPECT_FALSE(o->ignoreSize());
         }},
        {R"(<O VisibleForFrame="True" FlipX="True" FlipY="true" CallBackType="Click" />)", false,
         [](const CSBNodeOptionsTable* o) {
             EXPECT_TRUE(o->visible());
             EXPECT_TRUE(o->flipX());
             EXPECT_FALSE(o->flipY());
             EXPECT_EQ(o->callBackType(), nullptr);  // the node builder does not read it
         }},
    };
    for (const Case& c : cases) {
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(c.xml), tinyxml2::XML_SUCCESS) << c.xml;
        flatbuffers::FlatBufferBuilder b;
        // The cast gives both branches of the conditional the common base type; two different
        // reader pointers would not otherwise combine.
        studio::NodeReaderProtocol* reader =
            c.widget ? static_cast<studio::NodeReaderProtocol*>(studio::WidgetReader::getInstance())
                     : studio::NodeReader::getInstance();
        b.Finish(reader->buildOptionsFromCsd(doc.RootElement(), &b));
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(b.GetBufferPointer());
        flatbuffers::Verifier v(b.GetBufferPointer(), b.GetSize());
        EXPECT_TRUE(reader->verifyOptions(v, table)) << c.xml;
        // The table is untyped until here. The cast relies on both builders writing the common
        // node options as the root.
        c.check(reinterpret_cast<const CSBNodeOptionsTable*>(table));
    }
}

TEST(WidgetReaderTest, CloneCopiesExtensionDataButNotTheActionTag) {
    NodeFields f;
    OptionsBuffer opts(f, "user", 42);
    auto* w = dynamic_cast<ui::Widget*>(studio::WidgetReader::getInstance()->createNodeFromOptions(opts.table()));
    ASSERT_NE(w, nullptr);
    // Switched away from the enabled state so that the copy's flag shows it was taken from the
    // source component.
    extension(w)->setEnabled(false);
    ui::Widget* copy = w->clone();
    ASSERT_NE(copy, nullptr);
    ComExtensionData* data = extension(copy);
    ASSERT_NE(data, nullptr);
    // The copy must own a component of its own; a shared one would let a change to one widget
    // reach the other.
    EXPECT_NE(data, extension(w));
    EXPECT_EQ(data->getCustomProperty(), "user");
    EXPECT_FALSE(data->isEnabled());
    // The copy keeps the tag of a fresh component, while the source's 42 must stay untouched.
    EXPECT_EQ(data->getActionTag(), 0);
    EXPECT_EQ(extension(w)->getActionTag(), 42);
}
