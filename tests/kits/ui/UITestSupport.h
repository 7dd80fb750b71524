#pragma once
// A real Director frame on a 128 x 128 surface for the widget tests, with
// touches injected through the GL view as the platform view would.
#include <gtest/gtest.h>

#include <string>

#include "LayerTestSupport.h"
#include "view/GLView.h"
#include "renderer/TextureCache.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace uitest {

class UITest : public layertest::PixelSceneTest {
protected:
    int surfaceWidth() const override { return 128; }
    int surfaceHeight() const override { return 128; }
    void TearDown() override {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        layertest::PixelSceneTest::TearDown();
    }
    static std::string fixture(const std::string& name) { return test::fixturePath("ui/" + name); }

    // phase 0 began, 1 moved, 2 ended, 3 cancelled; (x, y) in GL coordinates.
    void touch(int phase, float x, float y, intptr_t id = 1) {
        float ys = static_cast<float>(surfaceHeight()) - y;
        GLView* view = director->getOpenGLView();
        if (phase == 0) view->handleTouchesBegin(1, &id, &x, &ys);
        if (phase == 1) view->handleTouchesMove(1, &id, &x, &ys);
        if (phase == 2) view->handleTouchesEnd(1, &id, &x, &ys);
        if (phase == 3) view->handleTouchesCancel(1, &id, &x, &ys);
    }
};

}  // namespace uitest
}  // namespace cairn
