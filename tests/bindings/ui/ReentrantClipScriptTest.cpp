// Scripts that visit a stencil clip or a rich text again from inside its own
// visit. The scripts are in tests/bindings/ui/reentrant_clips.lua.
#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace {

// The bindings fixture with the ui module open.
class ReentrantClipScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_ui_module(L);
    }
};
CAIRN_LUA_SCENARIOS(ReentrantClipScriptTest, "ui/reentrant_clips.lua");

}  // namespace
}  // namespace cairn
