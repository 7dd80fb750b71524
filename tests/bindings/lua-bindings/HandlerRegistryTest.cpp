// The handler registry: one handler per (object, kind), custom kinds, what
// each way out releases, objects that die without reaching Lua, and the Lua
// class "ScriptHandlerMgr" (its scripts in tests/bindings/lua-bindings/handlers.lua).
#include <string>
#include <vector>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

typedef ScriptHandlerMgr::HandlerType HT;

class HandlerRegistryTest : public BindingsTest {
protected:
    int function() {
        luaL_loadstring(L, "return function() end");
        lua_call(L, 0, 1);
        int id = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        return id;
    }
    // Whether the Lua side still holds the function of `id`.
    bool held(int id) {
        bool yes = engine->getLuaStack()->pushFunctionByHandler(id);
        lua_settop(L, 0);
        return yes;
    }
    ScriptHandlerMgr* mgr = ScriptHandlerMgr::getInstance();
    int key = 0;  // an address the registry only compares
};

TEST_F(HandlerRegistryTest, OneHandlerPerKindAndEveryWayOutReleases) {
    int first = function(), second = function(), tap = function();
    mgr->addObjectHandler(&key, first, HT::NODE);
    mgr->addObjectHandler(&key, tap, HT::MENU_CLICKED);
    mgr->addObjectHandler(&key, second, HT::NODE);
    EXPECT_EQ(mgr->getObjectHandler(&key, HT::NODE), second);
    EXPECT_FALSE(held(first)) << "the replaced id is released";

    mgr->removeObjectHandler(&key, HT::TOUCHES);
    EXPECT_TRUE(held(second) && held(tap)) << "removing a kind that is not there releases nothing";

    mgr->removeObjectHandler(&key, HT::NODE);
    EXPECT_EQ(mgr->getObjectHandler(&key, HT::NODE), 0);
    EXPECT_FALSE(held(second));
    mgr->removeObjectHandler(&key, HT::MENU_CLICKED);
    // The emptied list stays: custom kinds start again from 10000.
    EXPECT_EQ(mgr->addCustomHandler(&key, function()), HT::EVENT_CUSTOM_BEGAN);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&key, function())), 10001);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&key, function())), 10002);
    // The next custom kind follows the last pair, whatever its kind.
    mgr->addObjectHandler(&key, function(), HT::NODE);
    EXPECT_EQ(static_cast<int>(mgr->addCustomHandler(&key, function())), 1);

    std::vector<int> ids;
    for (int kind : {10000, 10001, 10002, 0, 1}) ids.push_back(mgr->getObjectHandler(&key, static_cast<HT>(kind)));
    mgr->removeObjectAllHandlers(&key);
    for (int id : ids) EXPECT_FALSE(held(id)) << id;
    EXPECT_EQ(mgr->getObjectHandler(&key, HT::NODE), 0);
    mgr->removeObjectAllHandlers(&key);  // a second call finds nothing

    mgr->addObjectHandler(nullptr, function(), HT::NODE);
    EXPECT_EQ(mgr->getObjectHandler(nullptr, HT::NODE), 0);
}

// An object given handlers without ever reaching Lua still takes them with
// it when it dies, so an object made later at its address starts clean.
TEST_F(HandlerRegistryTest, HandlersOfAnObjectNeverPushedDieWithIt) {
    Node* node = Node::create();
    void* address = node;
    int handler = function();
    int custom = function();
    mgr->addObjectHandler(node, handler, HT::NODE);
    mgr->addCustomHandler(node, custom);
    PoolManager::getInstance()->getCurrentPool()->clear();  // its only owner
    EXPECT_EQ(mgr->getObjectHandler(address, HT::NODE), 0);
    EXPECT_FALSE(held(handler));
    EXPECT_FALSE(held(custom));

    // And one that is pushed afterwards is followed as any other.
    Node* later = Node::create();
    later->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    mgr->addObjectHandler(later, function(), HT::NODE);
    engine->getLuaStack()->pushObject(later, "cc.Node");
    lua_setglobal(L, "later");
    EXPECT_EQ(eval("", "tolua.type(later)"), "cc.Node");
    int id = mgr->getObjectHandler(later, HT::NODE);
    later->release();
    EXPECT_FALSE(held(id));
    EXPECT_EQ(eval("", "select(2, pcall(later.getTag, later)):find('invalid', 1, true) ~= nil"), "true")
        << "its userdata was emptied";
}

TEST_F(HandlerRegistryTest, LuaClassRegistersByKind) {
    test::runLuaScenario(L, "lua-bindings/handlers.lua", "RegisterThroughTheLuaClass");
    EXPECT_EQ(eval("", "tolua.type(mgr) .. ' ' .. r .. ' ' .. tostring(ScriptHandlerMgr:getInstance() == mgr)"),
              "ScriptHandlerMgr 4.9 true");
    lua_getglobal(L, "node");
    auto* node = static_cast<Node*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    int id = mgr->getObjectHandler(node, HT::TOUCHES);
    EXPECT_NE(id, 0) << "kind 4.9 is kind 4";
    run("mgr:unregisterScriptHandler(node, 4)");
    EXPECT_EQ(mgr->getObjectHandler(node, HT::TOUCHES), 0);
    EXPECT_FALSE(held(id));
    run("mgr:registerScriptHandler(node, print, 0); mgr:registerScriptHandler(node, print, 5)"
        "; back = mgr:removeObjectAllHandlers(node)");
    EXPECT_EQ(mgr->getObjectHandler(node, HT::NODE), 0);
    EXPECT_EQ(eval("", "back == node"), "true");
}

CAIRN_LUA_SCENARIOS(HandlerRegistryTest, "lua-bindings/handlers.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
