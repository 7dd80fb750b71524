// Scripts that keep assets-manager events past their managers.
// The scripts are in tests/bindings/extension/script_safety.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace {

// The bindings fixture with the extension module open.
class ExtensionScriptSafetyTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_extension_module(L);
    }
};
CAIRN_LUA_SCENARIOS(ExtensionScriptSafetyTest, "extension/script_safety.lua");

}  // namespace
}  // namespace cairn
