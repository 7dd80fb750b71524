#pragma once
// Scroll and table views under a real Director frame: a 64 x 64 window at
// 160 DPI and scale 1 (so the drag threshold is 7 points), touches through
// the GL view, frames at a fixed 1/60 s, and a delegate that notes what it
// hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene2d/EventDispatcher.h"
#include "core/EventListenerTouch.h"
#include "extension/scroll-view/ScrollView.h"
#include "image/Device.h"
#include "view/GLView.h"
#include "platform/DeviceServices.h"
#include "LayerTestSupport.h"

namespace cairn {
namespace exttest {

using Log = std::vector<std::string>;

class NotingScrollDelegate : public extension::ScrollViewDelegate {
public:
    void scrollViewDidScroll(extension::ScrollView*) override { log.push_back("scroll"); }
    void scrollViewDidZoom(extension::ScrollView*) override { log.push_back("zoom"); }
    void scrollViewFinishedScroll(extension::ScrollView*) override { log.push_back("finished"); }
    Log log;
};

class ViewTest : public layertest::PixelSceneTest {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        layertest::PixelSceneTest::SetUp();
        _savedSettings = os::deviceSettings();
        os::deviceSettings().idiom = os::DeviceIdiom::Other;
        os::deviceSettings().screenScale = 1;
        Device::resetDPIForTesting();
        // Below every scene-graph listener: counts the touches views refuse.
        _fallback = EventListenerTouchOneByOne::create();
        _fallback->onTouchBegan = [this](Touch*, Event*) {
            ++refused;
            return false;
        };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(_fallback, 1);
    }
    void TearDown() override {
        // The GL view's touch table outlives the Director: a finger left
        // down would swallow the next test's first touch.
        for (intptr_t id = 1; id <= 4; ++id) touch(3, 0, 0, id);
        director->getEventDispatcher()->removeEventListener(_fallback);
        os::deviceSettings() = _savedSettings;
        Device::resetDPIForTesting();
        layertest::PixelSceneTest::TearDown();
    }

    // (x, y) in GL coordinates; the view takes them from the top left.
    void touch(int phase, float x, float y, intptr_t id = 1) {
        float ys = static_cast<float>(surfaceHeight()) - y;
        GLView* view = director->getOpenGLView();
        if (phase == 0) view->handleTouchesBegin(1, &id, &x, &ys);
        if (phase == 1) view->handleTouchesMove(1, &id, &x, &ys);
        if (phase == 2) view->handleTouchesEnd(1, &id, &x, &ys);
        if (phase == 3) view->handleTouchesCancel(1, &id, &x, &ys);
    }
    void begin(float x, float y, intptr_t id = 1) { touch(0, x, y, id); }
    void move(float x, float y, intptr_t id = 1) { touch(1, x, y, id); }
    void end(float x, float y, intptr_t id = 1) { touch(2, x, y, id); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director->mainLoop(kFrame);
    }

    int refused = 0;

private:
    os::DeviceSettings _savedSettings;
    EventListenerTouchOneByOne* _fallback = nullptr;
};

}  // namespace exttest
}  // namespace cairn
