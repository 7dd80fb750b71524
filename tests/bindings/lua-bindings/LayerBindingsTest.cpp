// Layers, multiplexers, clipping nodes, draw nodes, render textures and
// parallax nodes from Lua; the scripts are in tests/bindings/lua-bindings/layers.lua.
#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scene2d/DrawNode.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

class LayerBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // What a draw node collected, which scripts cannot ask: its lines,
        // triangles and points.
        test::setLuaFunction(L, "drawNodeCounts", [](lua_State* S) {
            auto* node = static_cast<DrawNode*>(tolua_tousertype(S, 1, nullptr));
            if (!node) return 0;
            lua_pushinteger(S, node->getLineCount());
            lua_pushinteger(S, node->getTriangleCount());
            lua_pushinteger(S, node->getPointCount());
            return 3;
        });
    }
};

CAIRN_LUA_SCENARIOS(LayerBindingsTest, "lua-bindings/layers.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
