// The widget classes of "ccui" from Lua, opened the way the shell opens
// them at launch; the scripts are in tests/bindings/lua-bindings/widgets.lua.
#include <cstdint>
#include <string>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "TestSupport.h"
#include "text/TextFieldTTF.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

namespace cairn {
namespace bindingstest {
namespace {

// Backs the Lua widget scenarios with a scratch folder of flat-coloured PNGs, a silent click
// player and a few native functions. Setup opens the modules, publishes the folder's path as the
// global `dir`, and registers functions that capture the fixture and so share its director and
// click counter. A script injects touches through the GL view, steps frames itself, then reads
// back what the widgets did.
test::Pixels widgetBindingsImage(int w, int h) {
    test::Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<size_t>(w * h * 4), 200);
    return p;
}

class WidgetBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        lua_module_register(L);
        // Clicks stay off the audio engine.
        _oldPlayer = ui::setClickSoundPlayer([this](const std::string&) { ++clicks; });
        ASSERT_TRUE(test::writePng(dir.file("bg.png"), widgetBindingsImage(32, 16)));
        ASSERT_TRUE(test::writePng(dir.file("cross.png"), widgetBindingsImage(16, 16)));
        ASSERT_TRUE(test::writePng(dir.file("bar.png"), widgetBindingsImage(100, 10)));
        run("dir = '" + dir.path() + "'");
        test::setLuaFunction(L, "stepFrame", [this](lua_State*) {
            // The step is fixed, so engine time follows the number of calls and not the clock: 30
            // calls advance it by half a second.
            director->mainLoop(1.0f / 60);
            return 0;
        });
        // The text field's cursor character, which no binding reads.
        test::setLuaFunction(L, "cursorChar", [](lua_State* S) {
            auto* field = static_cast<ui::TextField*>(tolua_tousertype(S, 1, nullptr));
            auto* renderer = field ? dynamic_cast<TextFieldTTF*>(field->getVirtualRenderer()) : nullptr;
            // Returning 0 hands Lua no values, so a wrong object reads as nil in an assignment
            // instead of failing here.
            if (!renderer) return 0;
            // The cast keeps bytes above 127 positive: 0xE2 arrives as 226, not as -30 where char
            // is signed.
            lua_pushinteger(S, static_cast<unsigned char>(renderer->getCursorChar()));
            return 1;
        });
        // How many pictures a widget draws, which no binding counts.
        test::setLuaFunction(L, "protectedCount", [](lua_State* S) {
            auto* widget = static_cast<ui::Widget*>(tolua_tousertype(S, 1, nullptr));
            if (!widget) return 0;
            lua_pushinteger(S, static_cast<lua_Integer>(widget->getProtectedChildren().size()));
            return 1;
        });
        test::setLuaFunction(L, "clickSounds", [this](lua_State* S) {
            lua_pushinteger(S, clicks);
            return 1;
        });
        // One finger at a point of the scene (origin bottom left).
        test::setLuaFunction(L, "touch", [this](lua_State* S) {
            const std::string phase = lua_tostring(S, 1) ? lua_tostring(S, 1) : "";
            GLView* view = director->getOpenGLView();
            // One constant id ties a later move or end to the touch that began.
            intptr_t id = 1;
            float x = static_cast<float>(lua_tonumber(S, 2));
            // View y runs downwards, so it is flipped: in a frame 320 high, scene y 20 becomes
            // 300.
            float y = view->getFrameSize().height - static_cast<float>(lua_tonumber(S, 3));
            // Any phase other than these two, a missing one included, ends the touch.
            if (phase == "began")
                view->handleTouchesBegin(1, &id, &x, &y);
            else if (phase == "moved")
                view->handleTouchesMove(1, &id, &x, &y);
            else
                view->handleTouchesEnd(1, &id, &x, &y);
            return 0;
        });
    }
    void TearDown() override {
        BindingsTest::TearDown();
        // The installed player captures this fixture, so it must be replaced before the fixture is
        // destroyed; until here, clicks during the base teardown still have a live counter.
        ui::setClickSoundPlayer(_oldPlayer);
    }
    test::TempDir dir;
    int clicks = 0;

private:
    ui::ClickSoundPlayer _oldPlayer;
};

CAIRN_LUA_SCENARIOS(WidgetBindingsTest, "lua-bindings/widgets.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
