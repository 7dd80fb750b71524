// The tolua table from scripts; the scripts are in tests/bindings/scripting/tolua.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"

namespace cairn {
namespace {

using ToluaTableTest = bindingstest::BindingsTest;
CAIRN_LUA_SCENARIOS(ToluaTableTest, "scripting/tolua.lua");

}  // namespace
}  // namespace cairn
