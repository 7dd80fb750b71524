// Actions, grids and progress timers from Lua; the scripts are in
// tests/bindings/lua-bindings/actions.lua.
#include <fstream>
#include <string>

#include "LuaScenario.h"
#include "actions/ActionInterval.h"
#include "BindingsTestSupport.h"
#include "scene2d/GridBase.h"
#include "scene2d/NodeGrid.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaCallFunc.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"

namespace cairn {
namespace bindingstest {
namespace {

class ActionScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // True when some vertex of the node grid's vertex grid has left its
        // original place.
        test::setLuaFunction(L, "gridVerticesMoved", [](lua_State* S) {
            auto* node = static_cast<NodeGrid*>(tolua_tousertype(S, 1, nullptr));
            auto* grid = node ? dynamic_cast<Grid3D*>(node->getGrid()) : nullptr;
            bool moved = false;
            if (grid && grid->getVertices()) {
                const int w = static_cast<int>(grid->getGridSize().width);
                const int h = static_cast<int>(grid->getGridSize().height);
                for (int i = 0; i <= w && !moved; ++i)
                    for (int j = 0; j <= h && !moved; ++j) {
                        const Vec2 p(static_cast<float>(i), static_cast<float>(j));
                        moved = grid->getVertex(p) != grid->getOriginalVertex(p);
                    }
            }
            lua_pushboolean(S, moved);
            return 1;
        });
        // The table entries the build leaves unregistered, "<class>:<name>".
        test::setLuaFunction(L, "unboundFunctions", [](lua_State* S) {
            std::ifstream in(std::string(CAIRN_SOURCE_DIR) +
                             "/engine/bindings/scripting/lua-bindings/tables/unbound.txt");
            lua_newtable(S);
            int n = 0;
            for (std::string line; std::getline(in, line);) {
                if (line.empty() || line[0] == '#') continue;
                lua_pushstring(S, line.substr(0, line.find(' ')).c_str());
                lua_rawseti(S, -2, ++n);
            }
            return 1;
        });
    }
};

CAIRN_LUA_SCENARIOS(ActionScriptTest, "lua-bindings/actions.lua");

// The copy of a Lua call-function action gets a handler of its own for the
// same function; an action without one is not copied.
TEST_F(ActionScriptTest, LuaCallFuncCloneTakesItsOwnHandler) {
    run("made = cc.CallFunc:create(function() end)");
    lua_getglobal(L, "made");
    auto* action = static_cast<LuaCallFunc*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(action, nullptr);
    auto* mgr = ScriptHandlerMgr::getInstance();
    const int handler = mgr->getObjectHandler(action, ScriptHandlerMgr::HandlerType::CALLFUNC);
    EXPECT_NE(handler, 0);
    LuaCallFunc* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    const int copied = mgr->getObjectHandler(copy, ScriptHandlerMgr::HandlerType::CALLFUNC);
    EXPECT_NE(copied, 0);
    EXPECT_NE(copied, handler);

    auto* bare = new LuaCallFunc();
    EXPECT_EQ(bare->clone(), nullptr);
    bare->release();
}

// A script that steps the manager from inside the manager's own pass is
// ignored; the outer pass finishes as if it had not been called.
TEST_F(ActionScriptTest, NestedManagerUpdateIsIgnored) {
    run(R"(
        local scene = cc.Scene:create()
        cc.Director:getInstance():runWithScene(scene)
        node = cc.Node:create()
        scene:addChild(node)
        local manager = cc.Director:getInstance():getActionManager()
        local seq = cc.Sequence:new()
        seq:init({cc.CallFunc:create(function() manager:update(1) end), cc.MoveBy:create(1, {x = 8, y = 0})})
        node:runAction(seq)
    )");
    for (int i = 0; i < 8; ++i) director->mainLoop(0.25f);
    EXPECT_EQ(eval("", "node:getPositionX()"), "8");
}

// A node grid whose target leads back to itself draws it once, not without
// end, and it is never its own target.
TEST_F(ActionScriptTest, NodeGridTargetCycleIsVisitedOnce) {
    run(R"(
        local scene = cc.Scene:create()
        cc.Director:getInstance():runWithScene(scene)
        grid = cc.NodeGrid:create()
        local holder = cc.Node:create()
        holder:addChild(grid)
        scene:addChild(holder)
        grid:setTarget(holder)
        grid:setTarget(grid)
    )");
    director->mainLoop(0.25f);
    director->mainLoop(0.25f);
    lua_getglobal(L, "grid");
    auto* grid = static_cast<NodeGrid*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(grid, nullptr);
    EXPECT_NE(grid->getTarget(), grid);
    // The holder owns the grid and the grid its target: break the cycle so
    // both can go.
    grid->setTarget(nullptr);
}

// Changing a grid's size rebuilds its mesh, so drawing and reuse walk
// arrays of the size they are given.
TEST_F(ActionScriptTest, GridSizeChangeRebuildsTheMesh) {
    run(R"(
        g = cc.Grid3D:create({width = 2, height = 2})
        g:setGridSize({width = 6, height = 5})
        g:setReuseGrid(1)
        g:reuse()
        g:blit()
    )");
    lua_getglobal(L, "g");
    auto* grid = static_cast<Grid3D*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->getVertices(), nullptr);
    // The last vertex of the new size is there, one step per cell out.
    const Vec3 last = grid->getOriginalVertex(Vec2(6, 5));
    EXPECT_FLOAT_EQ(last.x, grid->getGridRect().origin.x + 6 * grid->getStep().x);
    EXPECT_FLOAT_EQ(last.y, grid->getGridRect().origin.y + 5 * grid->getStep().y);
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
