// Scripts that reach engine faults where the test reads native state back:
// handlers run from inside bindings, matrix stacks and a destroyed
// singleton. The misuse a script alone can check is in
// tests/bindings/lua-bindings/hostile.lua.
#include <string>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "core/AsyncTaskPool.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class HostileScriptTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // The global `png`: a small image file.
        lua_pushstring(L, test::fixturePath("textures/rgb.png").c_str());
        lua_setglobal(L, "png");
    }
    void frame() { director->mainLoop(1.0f / 60); }
};

// Misuse that needs no hand from native code.
CAIRN_LUA_SCENARIOS(HostileScriptTest, "lua-bindings/hostile.lua");

TEST_F(HostileScriptTest, BindingsThatRunHandlersKeepTheirOwnStack) {
    run(R"(
        director = cc.Director:getInstance()
        d = director:getEventDispatcher()
        seen = {}
        d:addEventListenerWithFixedPriority(cc.EventListenerCustom:create('evt', function(e)
            seen[#seen + 1] = e:getEventName()
        end), 1)
        scene = cc.Scene:create()
        director:runWithScene(scene)
    )");
    frame();
    run(R"(
        node = cc.Node:create()
        node:registerScriptHandler(function(what) seen[#seen + 1] = what end)
        scene:addChild(node)
        seen = {}
    )");
    struct Case {
        const char* expr;
        const char* expected;
    };
    const Case cases[] = {
        {"d:dispatchCustomEvent('evt') == d", "true"},
        {"d:dispatchEvent(cc.EventCustom:new('evt')) == d", "true"},
        {"select('#', d:dispatchCustomEvent('evt'))", "1"},
        // Arguments read after the handler ran are still the script's.
        {"node:removeFromParent() == node", "true"},
        {"node:getParent() == nil and table.concat(seen, ',')", "evt,evt,evt,exitTransitionStart,exit,cleanup"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval("", c.expr), c.expected) << c.expr;

    // A handler that runs while a script's values lie below its arguments
    // takes only its arguments.
    LuaStack* stack = engine->getLuaStack();
    run("function twice(x) return x * 2 end");
    lua_getglobal(L, "twice");
    int handler = toluafix_ref_function(L, -1, 0);
    lua_settop(L, 0);
    lua_pushstring(L, "mine");
    lua_pushnumber(L, 7);
    stack->pushInt(21);
    EXPECT_EQ(stack->executeFunctionByHandler(handler, 1), 42);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_STREQ(lua_tostring(L, 1), "mine");
    EXPECT_EQ(lua_tonumber(L, 2), 7);
    lua_settop(L, 0);
    stack->removeScriptHandler(handler);
}

TEST_F(HostileScriptTest, MatrixStacksRefuseBadIndexesAndCounts) {
    test::LogCapture logs;
    const char* const refused[] = {
        "d:pushProjectionMatrix(1/0)",
        "d:pushProjectionMatrix(0/0)",
        "d:pushProjectionMatrix(2^31)",
        "d:popProjectionMatrix(2^31)",
        "d:loadProjectionIdentityMatrix(5)",
        "d:popProjectionMatrix(0)",
        "d:popMatrix(0)",
        "d:popMatrix(2)",
    };
    run("d = cc.Director:getInstance()");
    for (const char* code : refused) EXPECT_EQ(errorOf(code), "") << code;
    EXPECT_TRUE(logs.contains("Director:"));
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);

    const char* const absurd[] = {"2^53", "1/0", "0/0", "-1", "0", "17", "1.5"};
    for (const char* count : absurd) {
        std::string err = errorOf(std::string("d:initProjectionMatrixStack(") + count + ")");
        EXPECT_NE(err.find("cc.Director:initProjectionMatrixStack"), std::string::npos) << count << ": " << err;
    }
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
    run("d:initProjectionMatrixStack(2) d:pushProjectionMatrix(1)");
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 2u);
    run("d:popProjectionMatrix(1) d:initProjectionMatrixStack(1)");

    // endToLua without its begin leaves the Director's stacks alone.
    EXPECT_EQ(eval("rt = cc.RenderTexture:create(4, 4) rt:endToLua() d:pushMatrix(0)", "tostring(rt ~= nil)"), "true");
    EXPECT_TRUE(logs.contains("RenderTexture: end without begin"));
    run("d:popMatrix(0)");
}

TEST_F(HostileScriptTest, DestroyedFileUtilsIsUnreachableAndQueuedWorkEnds) {
    test::TempDir dir;
    const std::string path = dir.file("f.txt");
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("abc", path));
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "path");
    run(R"(
        old = cc.FileUtils:getInstance()
        for i = 1, 200 do
            old:getFileSize(path, function() end)
            old:isFileExist(path, function() end)
        end
        cc.FileUtils:destroyInstance()
    )");
    EXPECT_NE(errorOf("old:fullPathForFilename('f.txt')").find("invalid 'cobj'"), std::string::npos);
    EXPECT_EQ(eval("fresh = cc.FileUtils:getInstance()", "fresh ~= old and fresh:getStringFromFile(path)"), "abc");
    // Whatever was still queued runs or is dropped before the callbacks come
    // back on the main thread.
    AsyncTaskPool::destroyInstance();
    frame();
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
