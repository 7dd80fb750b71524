// The one cull for skeleton attachments: each region is judged by its own
// vertices, under the table of placements every kind is judged by. A
// skeleton of one 16 x 16 region over the unit atlas's plain page.
#include <gtest/gtest.h>

#include <string>

#include "BaseSupport.h"
#include "CullTableSupport.h"
#include "TestSupport.h"
#include "editor-support/spine/SkeletonAnimation.h"

namespace cairn {
namespace {

constexpr const char* kSquare =
    R"({"bones": [{"name": "root"}],
        "slots": [{"name": "square", "bone": "root", "attachment": "plain"}],
        "skins": {"default": {"square": {"plain": {"x": 8, "y": 8, "width": 16, "height": 16}}}},
        "skeleton": {"hash": "square", "spine": "3.7.90", "width": 0, "height": 0}})";

class SkeletonCullTest : public culltable::CullTable<layertest::PixelSceneTest> {
protected:
    void SetUp() override {
        CullTable::SetUp();
        ASSERT_TRUE(dir.write("square.json", kSquare));
    }
    std::vector<culltable::Kind> kinds() {
        culltable::Kind skeleton{"skeleton region", [this] {
                                     auto* node = spine::SkeletonAnimation::createWithJsonFile(
                                         dir.file("square.json"), test::fixturePath("spine/unit.atlas"));
                                     node->update(0);
                                     return static_cast<Node*>(node);
                                 }};
        skeleton.fills = false;
        return {skeleton};
    }
    test::TempDir dir;
};

TEST_F(SkeletonCullTest, EachAttachmentDrawsWhatMayShow) { eachPlacementDrawsWhatMayShow(kinds()); }

TEST_F(SkeletonCullTest, AClipNarrowsTheView) { aClipNarrowsTheView(kinds()); }

TEST_F(SkeletonCullTest, EveryCameraJudgesByTheSameRule) { everyCameraJudgesByTheSameRule(kinds()); }

}  // namespace
}  // namespace cairn
