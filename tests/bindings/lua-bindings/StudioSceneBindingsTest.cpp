// The old UI animations, scene components and the studio readers from Lua,
// in tests/bindings/lua-bindings/studio_scene.lua.
#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace bindingstest {
namespace {

class StudioSceneBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_studio_module(L);
        register_ui_module(L);
    }
};

CAIRN_LUA_SCENARIOS(StudioSceneBindingsTest, "lua-bindings/studio_scene.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
