// Editor scene files drawn in a real frame: the demo's widget panel against
// the colours its sheet frames are drawn with, and a gradient panel, a
// clipped scroll view and the demo's list and page views against a golden.
#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "base/Data.h"
#include "editor-support/studio/csb_generated.h"
#include "editor-support/studio/loaders/CSLoader.h"
#include "files/FileUtils.h"
#include "ui/Button.h"
#include "ui/Helper.h"

using namespace cairn;

namespace studiopicturetest {

// The demo sheet's face colours (examples/demo/res/make_sheet.py).
const Color4B kButton(70, 120, 200, 255);
const Color4B kSquare(80, 200, 120, 255);
const Color4B kDisc(240, 200, 60, 255);
const Color4B kTrack(30, 40, 70, 255);
const Color4B kFill(250, 170, 60, 255);
const Color4B kKnob(245, 245, 235, 255);

// The panel's colour (30, 50, 90) at opacity 200 over the black clear.
uint8_t studioPictureOver(int channel) { return static_cast<uint8_t>((channel * 200 + 127) / 255); }
const Color4B kPanel(studioPictureOver(30), studioPictureOver(50), studioPictureOver(90), 255);

// The grey shader's luminance of the button face.
uint8_t studioPictureGrey(const Color4B& c) {
    return static_cast<uint8_t>(0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b + 0.5f);
}

class StudioPictureTest : public uitest::UITest {
protected:
    void SetUp() override {
        uitest::UITest::SetUp();
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(std::string(CAIRN_SOURCE_DIR) + "/examples/demo/res", true);
        // The last Director's end emptied the class registry; a new loader
        // registers its readers again.
        CSLoader::destroyInstance();
        CSLoader::getInstance();
    }
    void TearDown() override {
        CSLoader::destroyInstance();
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
        uitest::UITest::TearDown();
    }

private:
    std::vector<std::string> _searchPaths;
};

TEST_F(StudioPictureTest, DemoPanelShowsItsWidgetsInTheSheetColours) {
    Node* panel = CSLoader::createNode("studio_panel.csb");
    ASSERT_NE(panel, nullptr);
    const test::Pixels p = render(panel);

    // Panel 128 x 88 from the origin; button 64 x 24 about (40, 70); check
    // box 24 x 24 about (104, 70); slider 110 x 16 about (64, 40) at 50;
    // loading bar 110 x 12 about (64, 14) at 80 from the right.
    struct Probe {
        const char* what;
        int x, y;
        Color4B want;
    } probes[] = {
        {"panel above the widgets", 4, 84, kPanel},
        {"panel between slider and bar", 64, 26, kPanel},
        {"button face, left of its title", 16, 70, kButton},
        {"button face, right of its title", 64, 70, kButton},
        {"selected cross", 104, 70, kDisc},
        {"box corner outside the cross", 112, 77, kSquare},
        {"slider fill left of the knob", 24, 40, kFill},
        {"slider track right of the knob", 100, 40, kTrack},
        {"slider knob at the middle", 64, 40, kKnob},
        {"loading bar, empty left fifth", 14, 14, kPanel},
        {"loading bar, filled right part", 100, 14, kFill},
        {"loading bar, filled near its cut", 40, 14, kFill},
        {"outside the panel", 64, 110, Color4B(0, 0, 0, 255)},
    };
    for (const Probe& probe : probes) EXPECT_TRUE(near(p, probe.x, probe.y, probe.want, 6)) << probe.what;

    auto* go = dynamic_cast<ui::Button*>(ui::Helper::seekWidgetByName(panel, "go"));
    ASSERT_NE(go, nullptr);
    go->setEnabled(false);
    const test::Pixels disabled = frame();
    const uint8_t grey = studioPictureGrey(kButton);
    for (int x : {16, 64})
        EXPECT_TRUE(near(disabled, x, 70, Color4B(grey, grey, grey, 255), 6)) << "disabled face at x " << x;
    EXPECT_TRUE(near(disabled, 104, 70, kDisc, 6)) << "the cross keeps its colour";
}

// Widget options of a widget placed from its bottom left corner.
flatbuffers::Offset<CSBNodeOptionsTable> studioPictureWidget(flatbuffers::FlatBufferBuilder& b, const char* name,
                                                             float x, float y, float w, float h) {
    const CSBVec2 zero(0, 0), one(1, 1), position(x, y);
    const CSBColor white(255, 255, 255, 255);
    const CSBSize size(w, h);
    return CreateCSBNodeOptionsTableDirect(b, name, 0, &zero, 0, true, 255, 0, &position, &one, &zero, &white, &size,
                                           false, false, false, false, "", "", "", "");
}

flatbuffers::Offset<CSBNodeTreeTable> studioPictureEntry(
    flatbuffers::FlatBufferBuilder& b, const char* className, flatbuffers::uoffset_t options,
    const std::vector<flatbuffers::Offset<CSBNodeTreeTable>>& children = {}) {
    auto wrapper = CreateCSBOptionsTable(b, flatbuffers::Offset<CSBOptionsData>(options));
    return CreateCSBNodeTreeTableDirect(b, className, children.empty() ? nullptr : &children, wrapper);
}

// A gradient panel left of a clipped vertical scroll view whose inner
// container is twice its height and holds one tall red panel.
Data studioPictureContainers() {
    flatbuffers::FlatBufferBuilder b;
    const CSBColor start(255, 220, 60, 40), end(255, 40, 80, 220), red(255, 200, 30, 30), dark(255, 20, 20, 20);
    const CSBVec2 up(0, 1);
    auto gradient = CreateCSBPanelOptionsTable(b, studioPictureWidget(b, "gradient", 4, 64, 56, 56), 0, false, nullptr,
                                               &start, &end, 2, 255, &up);
    auto tall = CreateCSBPanelOptionsTable(b, studioPictureWidget(b, "tall", 8, 0, 40, 112), 0, false, &red, nullptr,
                                           nullptr, 1);
    const CSBSize inner(56, 112);
    auto scroll =
        CreateCSBScrollViewOptionsTable(b, studioPictureWidget(b, "scroll", 68, 64, 56, 56), 0, true, &dark, nullptr,
                                        nullptr, 1, 255, nullptr, nullptr, nullptr, false, &inner, 1, false, false);
    auto scrollEntry = studioPictureEntry(b, "ScrollView", scroll.o, {studioPictureEntry(b, "Panel", tall.o)});
    auto root =
        studioPictureEntry(b, "Panel", CreateCSBPanelOptionsTable(b, studioPictureWidget(b, "root", 0, 0, 0, 0)).o,
                           {studioPictureEntry(b, "Panel", gradient.o), scrollEntry});
    b.Finish(CreateCSBRootTable(b, 0, 0, 0, root));
    Data d;
    d.copy(b.GetBufferPointer(), static_cast<int64_t>(b.GetSize()));
    return d;
}

TEST_F(StudioPictureTest, GradientPanelClippedScrollViewAndDemoViewsMatchTheGolden) {
    Node* containers = CSLoader::createNode(studioPictureContainers());
    ASSERT_NE(containers, nullptr);
    Node* views = CSLoader::createNode("studio_views.csb");
    ASSERT_NE(views, nullptr);
    views->setPosition(4, 4);
    Node* content = Node::create();
    content->addChild(containers);
    content->addChild(views);
    const test::Pixels p = render(content);

    // The tall panel hangs below the view's bottom edge (y 64) down to 8;
    // clipped, nothing of it shows between the demo views and the view.
    // The gradient runs along its vector (0, 1): start colour at the bottom.
    EXPECT_TRUE(near(p, 32, 64, Color4B(220, 60, 40, 255), 6)) << "gradient start";
    EXPECT_TRUE(near(p, 32, 119, Color4B(40, 80, 220, 255), 6)) << "gradient end";
    EXPECT_TRUE(near(p, 96, 52, Color4B(0, 0, 0, 255))) << "clipped below the scroll view";
    EXPECT_TRUE(near(p, 96, 100, Color4B(200, 30, 30, 255))) << "inside the scroll view";
    EXPECT_TRUE(near(p, 72, 100, Color4B(20, 20, 20, 255))) << "scroll view colour beside the panel";
    EXPECT_TRUE(test::matchesGolden("studio_containers", p));
}

}  // namespace studiopicturetest
