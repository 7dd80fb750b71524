#pragma once
// The scroll containers' tests: a fixed millisecond clock the velocity
// estimate reads, a 160 DPI screen, and a recorder of scroll events.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "UITestSupport.h"
#include "base/ccUtils.h"
#include "image/Device.h"
#include "platform/DeviceServices.h"
#include "ui/UIScrollView.h"

namespace cairn {
namespace uitest {

class ScrollTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        savedDevice = os::deviceSettings();
        os::deviceSettings().idiom = os::DeviceIdiom::Other;
        os::deviceSettings().screenScale = 1.0f;
        Device::resetDPIForTesting();
        utils::setTimeInMillisecondsForTesting(now);
    }
    void TearDown() override {
        utils::setTimeInMillisecondsForTesting(-1);
        os::deviceSettings() = savedDevice;
        Device::resetDPIForTesting();
        UITest::TearDown();
    }
    void advance(int64_t ms) {
        now += ms;
        utils::setTimeInMillisecondsForTesting(now);
    }
    // Records the view's scroll events as numbers.
    void record(ui::ScrollView* view) {
        view->addEventListener([this](Ref*, ui::ScrollView::EventType e) { events.push_back(static_cast<int>(e)); });
    }
    std::vector<int> take() {
        std::vector<int> out;
        out.swap(events);
        return out;
    }

    int64_t now = 1000000;
    std::vector<int> events;
    os::DeviceSettings savedDevice;
};

}  // namespace uitest
}  // namespace cairn
