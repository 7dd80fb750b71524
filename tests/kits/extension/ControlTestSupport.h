#pragma once
// Controls under a real Director frame (64 x 64, scale 1): touches through
// the GL view, fixed 1/60 s frames, and a target that notes every
// (sender, event) it hears.
#include <string>
#include <utility>
#include <vector>

#include "ExtensionTestSupport.h"
#include "core/ScriptSupport.h"
#include "extension/controls/Control.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"

namespace cairn {
namespace controltest {

using extension::Control;
using Event = Control::EventType;
constexpr int kValueChanged = static_cast<int>(Event::VALUE_CHANGED);

class Recorder : public Ref {
public:
    void heard(Ref* sender, int event) { calls.emplace_back(sender, event); }
    // A second handler, told apart by 1000 added to the event.
    void heardOther(Ref* sender, int event) { calls.emplace_back(sender, 1000 + event); }
    std::vector<int> events() const {
        std::vector<int> out;
        for (auto& c : calls) out.push_back(c.second);
        return out;
    }
    std::vector<std::pair<Ref*, int>> calls;
};

inline std::string fixture(const std::string& name) { return test::fixturePath("controls/" + name); }
inline Sprite* sprite(const std::string& name) { return Sprite::create(fixture(name)); }

// Notes the control events a Lua engine would hear: (object, mask).
class ControlScriptEngine : public ScriptEngineProtocol {
public:
    ccScriptType getScriptType() override { return kScriptTypeLua; }
    void removeScriptObjectByObject(Ref*) override {}
    void removeScriptHandler(int) override {}
    int reallocateScriptHandler(int h) override { return h; }
    int executeString(const char*) override { return 0; }
    int executeScriptFile(const char*) override { return 0; }
    int executeGlobalFunction(const char*) override { return 0; }
    int sendEvent(ScriptEvent* event) override {
        if (event->type == kControlEvent) {
            auto* data = static_cast<BasicScriptData*>(event->data);
            heard->emplace_back(data->nativeObject, *static_cast<int*>(data->value));
        }
        return 0;
    }
    bool handleAssert(const char*) override { return false; }
    bool parseConfig(ConfigType, const char*) override { return false; }
    std::vector<std::pair<void*, int>>* heard = nullptr;
};

class ControlTest : public exttest::ViewTest {
protected:
    void TearDown() override {
        recorder.calls.clear();
        exttest::ViewTest::TearDown();
    }
    // Runs a scene holding the control and draws a frame.
    test::Pixels show(Node* control) { return render(control); }
    void watch(Control* c, int mask = 0x1ff) {
        c->addTargetForControlEvents(&recorder, static_cast<extension::Handler>(&Recorder::heard), mask);
    }
    void tap(float x, float y) {
        begin(x, y);
        end(x, y);
    }

    Recorder recorder;
};

}  // namespace controltest
}  // namespace cairn
