// The agent's move handlers in the handler registry: one filed per move
// that has a handler, none for a move without one or a failed call, and all
// released when the agent goes.
#include "base/AutoreleasePool.h"
#include "BindingsTestSupport.h"
#include "navmesh/NavMeshAgent.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

using HT = ScriptHandlerMgr::HandlerType;

// Opens the extra modules on top of the base fixture, after its SetUp has made the Lua state.
class NavMeshBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        lua_module_register(L);
    }
    // Gives the registry's handler id for the object, 0 when none is filed. The kind is a plain
    // int so that a test can step to the next kinds with first + 1 and first + 2.
    int handler(void* object, int kind) {
        return ScriptHandlerMgr::getInstance()->getObjectHandler(object, static_cast<HT>(kind));
    }
};

TEST_F(NavMeshBindingsTest, MoveFilesOneHandlerPerOrderThatHasOne) {
    // The retain keeps the agent alive across the separate script runs below, and the release near
    // the end balances it.
    run("agent = cc.NavMeshAgent:create({})\nagent:retain()");
    lua_getglobal(L, "agent");
    auto* agent = static_cast<NavMeshAgent*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(agent, nullptr);
    const int first = static_cast<int>(HT::EVENT_CUSTOM_BEGAN);

    run("agent:move({x = 1, y = 0, z = 1})");
    run("agent:move({x = 1, y = 0, z = 1}, nil)");
    EXPECT_EQ(handler(agent, first), 0) << "a move without a handler files nothing";
    run("agent:move({x = 1, y = 0, z = 1}, function() end)");
    EXPECT_NE(handler(agent, first), 0);
    EXPECT_EQ(handler(agent, first + 1), 0);
    run("agent:move({x = 2, y = 0, z = 2}, function() end)");
    EXPECT_NE(handler(agent, first + 1), 0) << "each move with a handler files one more";
    // A number stands where the target table belongs. The function argument is valid, so a handler
    // could have been filed before the target was refused.
    EXPECT_EQ(startOf(errorOf("agent:move(5, function() end)"), "invalid arguments"), "invalid arguments");
    EXPECT_EQ(handler(agent, first + 2), 0) << "a failed call files nothing";

    run("agent:release()\nagent = nil\ncollectgarbage()");
    // The pool may still hold the reference from create. Once it is cleared, the agent pointer
    // serves as a lookup key and must not be dereferenced.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(handler(agent, first), 0) << "the agent's handlers go with it";
    EXPECT_EQ(handler(agent, first + 1), 0);
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
