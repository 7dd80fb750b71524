// Scripts that relink bones, armatures and timeline nodes behind the loaders' backs.
// The scripts are in tests/bindings/studio/script_safety.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace {

// The bindings fixture with the studio and ui modules open.
class StudioScriptSafetyTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_studio_module(L);
        register_ui_module(L);
    }
};
CAIRN_LUA_SCENARIOS(StudioScriptSafetyTest, "studio/script_safety.lua");

}  // namespace
}  // namespace cairn
