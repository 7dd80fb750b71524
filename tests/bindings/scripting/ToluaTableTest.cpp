// The tolua table from scripts; the scripts are in tests/lua/scripting/tolua.lua.
#include "LuaScenario.h"
#include "bindings/BindingsTestSupport.h"

namespace cairn {
namespace {

using ToluaTableTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(ToluaTableTest, "scripting/tolua.lua");

}  // namespace
}  // namespace cairn
