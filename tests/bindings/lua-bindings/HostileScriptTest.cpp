// Scripts that reach engine faults: handlers run from inside bindings,
// reference counts, matrix stacks, cycles, destroyed singletons, and the
// same script with LuaJIT's compiler off and on.
#include <string>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"
#include "base/AutoreleasePool.h"
#include "core/AsyncTaskPool.h"
#include "files/FileUtils.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"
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
    ASSERT_EQ(run(R"(
        director = cc.Director:getInstance()
        d = director:getEventDispatcher()
        seen = {}
        d:addEventListenerWithFixedPriority(cc.EventListenerCustom:create('evt', function(e)
            seen[#seen + 1] = e:getEventName()
        end), 1)
        scene = cc.Scene:create()
        director:runWithScene(scene)
    )"),
              "");
    frame();
    ASSERT_EQ(run(R"(
        node = cc.Node:create()
        node:registerScriptHandler(function(what) seen[#seen + 1] = what end)
        scene:addChild(node)
        seen = {}
    )"),
              "");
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
    ASSERT_EQ(run("function twice(x) return x * 2 end"), "");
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

TEST_F(HostileScriptTest, ReleasesBeyondTheScriptsRetainsAreRefused) {
    ASSERT_EQ(run(R"(
        scene = cc.Scene:create()
        cc.Director:getInstance():runWithScene(scene)
        node = cc.Node:create()
        scene:addChild(node)
    )"),
              "");
    frame();
    EXPECT_EQ(run("node:release()"), "cc.Ref:release: the script releases an object it did not retain");
    EXPECT_EQ(eval("node:retain() node:retain() node:release()", "node:getReferenceCount()"), "2");
    EXPECT_EQ(run("node:release()"), "");
    EXPECT_EQ(run("node:release()"), "cc.Ref:release: the script releases an object it did not retain");
    frame();
    frame();
    EXPECT_EQ(eval("", "node:getParent() == scene and node:getReferenceCount()"), "1");

    // A balanced script that alone keeps an object alive still frees it.
    ASSERT_EQ(run("kept = cc.Node:create() kept:retain()"), "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(eval("kept:release()", "tostring(kept:getParent())"),
              "error: invalid 'cobj' in function 'lua_cairn_Node_getParent' - KwoCrash");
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
    ASSERT_EQ(run("d = cc.Director:getInstance()"), "");
    for (const char* code : refused) EXPECT_EQ(run(code), "") << code;
    EXPECT_TRUE(logs.contains("Director:"));
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);

    const char* const absurd[] = {"2^53", "1/0", "0/0", "-1", "0", "17", "1.5"};
    for (const char* count : absurd) {
        std::string err = run(std::string("d:initProjectionMatrixStack(") + count + ")");
        EXPECT_NE(err.find("cc.Director:initProjectionMatrixStack"), std::string::npos) << count << ": " << err;
    }
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 1u);
    ASSERT_EQ(run("d:initProjectionMatrixStack(2) d:pushProjectionMatrix(1)"), "");
    EXPECT_EQ(director->getProjectionMatrixStackSize(), 2u);
    ASSERT_EQ(run("d:popProjectionMatrix(1) d:initProjectionMatrixStack(1)"), "");

    // endToLua without its begin leaves the Director's stacks alone.
    EXPECT_EQ(eval("rt = cc.RenderTexture:create(4, 4) rt:endToLua() d:pushMatrix(0)", "tostring(rt ~= nil)"), "true");
    EXPECT_TRUE(logs.contains("RenderTexture: end without begin"));
    ASSERT_EQ(run("d:popMatrix(0)"), "");
}

TEST_F(HostileScriptTest, RenderTexturesOutliveTheirQueuedCommands) {
    test::LogCapture logs;
    ASSERT_EQ(run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene)"), "");
    frame();
    ASSERT_EQ(run("rt = cc.RenderTexture:create(8, 8) scene:addChild(rt)"), "");
    frame();  // from here on only the scene holds the texture
    ASSERT_EQ(run(R"(
        rt:begin() rt:begin() rt:beginWithClear(1, 0, 0, 1)
        rt:endToLua() rt:endToLua()
        rt:beginWithClear(0, 0, 0, 1) rt:endToLua()
        rt:removeFromParent()
        rt = nil
        collectgarbage()
    )"),
              "");
    EXPECT_TRUE(logs.contains("RenderTexture: begin while already begun"));
    EXPECT_TRUE(logs.contains("RenderTexture: end without begin"));
    // The renderer still has its commands queued for this frame.
    frame();
    frame();
}

TEST_F(HostileScriptTest, DestroyedFileUtilsIsUnreachableAndQueuedWorkEnds) {
    test::TempDir dir;
    const std::string path = dir.file("f.txt");
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("abc", path));
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "path");
    ASSERT_EQ(run(R"(
        old = cc.FileUtils:getInstance()
        for i = 1, 200 do
            old:getStringFromFile(path, function() end)
            old:isFileExist(path, function() end)
        end
        cc.FileUtils:destroyInstance()
    )"),
              "");
    EXPECT_NE(run("old:fullPathForFilename('f.txt')").find("invalid 'cobj'"), std::string::npos);
    EXPECT_EQ(eval("fresh = cc.FileUtils:getInstance()", "fresh ~= old and fresh:getStringFromFile(path)"), "abc");
    // Whatever was still queued runs or is dropped before the callbacks come
    // back on the main thread.
    AsyncTaskPool::destroyInstance();
    frame();
}

// Engine calls that dereference their object arguments get none: nil and
// destroyed objects are refused before the engine is reached, unless the
// engine takes null there.
TEST_F(HostileScriptTest, DestroyedObjectsAreRefusedAndNilPassesNull) {
    ASSERT_EQ(run(R"(
        node = cc.Node:create()
        batch = cc.SpriteBatchNode:create(png)
        sprite = cc.Sprite:create()
        dead = cc.Sprite:create()
        view = cc.Director:getInstance():getOpenGLView()
        scene = cc.Scene:create()
        layer = cc.LayerColor:create()
        radial = cc.LayerRadialGradient:create()
        tex = cc.Director:getInstance():getTextureCache():addImage(png)
        atlas = cc.AtlasNode:new()
        m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
        for _, o in ipairs({node, batch, sprite, scene, layer, radial, atlas}) do o:retain() end
    )"),
              "");
    PoolManager::getInstance()->getCurrentPool()->clear();  // `dead` goes
    ASSERT_EQ(eval("", "tostring(batch ~= nil) .. tostring(pcall(dead.getTag, dead))"), "truefalse");
    auto invalid = [](const char* wrapper) { return std::string("invalid arguments in function '") + wrapper + "'"; };
    struct Refused {
        const char* code;
        std::string expected;
    };
    // nil, and a destroyed object, pass null, which the engine answers; an
    // object of another class is refused.
    const Refused cases[] = {
        {"node:convertTouchToNodeSpace(nil)", ""},
        {"node:convertTouchToNodeSpaceAR(nil)", ""},
        {"node:convertTouchToNodeSpace(dead)", invalid("lua_cairn_Node_convertTouchToNodeSpace")},
        {"batch:appendChild(nil)", ""},
        {"batch:appendChild(dead)", ""},
        {"batch:atlasIndexForChild(nil, 0)", ""},
        {"batch:highestAtlasIndexInChild(dead)", ""},
        {"batch:lowestAtlasIndexInChild(nil)", ""},
        {"batch:rebuildIndexInOrder(dead, 0)", ""},
        {"batch:removeSpriteFromAtlas(nil)", ""},
        {"view:renderScene(scene, nil)", ""},
        {"layer:draw(nil, m, 0)", ""},
        {"radial:draw(nil, m, 0)", ""},
        {"node:addChild(dead)", ""},
        {"node:setUserObject(nil) node:setParent(nil) sprite:setBatchNode(nil) sprite:setTexture(nil)", ""},
        {"assert(node:getNodeToParentAffineTransform(nil) ~= nil)", ""},
    };
    for (const Refused& c : cases) EXPECT_EQ(run(c.code), c.expected) << c.code;
    ASSERT_EQ(run("for _, o in ipairs({node, batch, sprite, scene, layer, radial, atlas}) do o:release() end"), "");
}

// Every constructor and create of every class under hostile arguments,
// once interpreted and once compiled: the outcomes must not differ.
const char* const kConstructorWalk = R"(
    local fn = function(...) return ... end
    local args = {
        {}, {1}, {-1, 2}, {0/0}, {1/0, -1/0}, {"x"}, {{}}, {true}, {nil, 3}, {2^31}, {2^53},
        {{x = 1, y = 2}}, {"", "", ""}, {fn}, {"a", fn}, {1, 2, 3, 4, 5, 6},
    }
    local names = {}
    for k, v in pairs(cc) do
        if type(v) == "table" and type(k) == "string" then names[#names + 1] = k end
    end
    table.sort(names)
    local function describe(ok, ...)
        local parts = {ok and "ok" or "error", tostring(select('#', ...))}
        for i = 1, select('#', ...) do
            local v = select(i, ...)
            parts[#parts + 1] = type(v) == "userdata" and tolua.type(v) or type(v)
        end
        return table.concat(parts, " ")
    end
    return function(rounds)
        local out = {}
        for round = 1, rounds do
            for _, name in ipairs(names) do
                local cls = cc[name]
                for _, f in ipairs({"new", "create"}) do
                    local fun = cls[f]
                    if type(fun) == "function" then
                        for i, a in ipairs(args) do
                            out[#out + 1] = name .. "." .. f .. "#" .. i .. " " ..
                                describe(pcall(fun, cls, unpack(a, 1, table.maxn(a))))
                        end
                    end
                end
            end
            collectgarbage()
        end
        return table.concat(out, "\n")
    end
)";

TEST_F(HostileScriptTest, ConstructorsMeanTheSameWithTheCompilerOnAndOff) {
    ASSERT_EQ(run(std::string("walk = (function() ") + kConstructorWalk + " end)()"), "");
    ASSERT_EQ(run("jit.off() off = walk(3) jit.on() jit.flush() on = walk(3)"), "");
    lua_getglobal(L, "off");
    lua_getglobal(L, "on");
    std::string off = lua_tostring(L, 1) ? lua_tostring(L, 1) : "";
    std::string on = lua_tostring(L, 2) ? lua_tostring(L, 2) : "";
    lua_settop(L, 0);
    ASSERT_FALSE(off.empty());
    EXPECT_NE(off.find("Node.create"), std::string::npos);
    if (off != on) {
        size_t at = 0;
        while (at < off.size() && at < on.size() && off[at] == on[at]) ++at;
        size_t line = off.rfind('\n', at);
        line = line == std::string::npos ? 0 : line + 1;
        ADD_FAILURE() << "first difference: off \"" << off.substr(line, 80) << "\" on \"" << on.substr(line, 80)
                      << "\"";
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
