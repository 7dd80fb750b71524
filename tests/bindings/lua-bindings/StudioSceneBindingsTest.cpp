// The old UI animations, scene components and the studio readers from Lua:
// answers, misuse texts, and singletons whose userdata empties when they are
// destroyed.
#include <string>
#include <vector>

#include "BindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace bindingstest {
namespace {

class StudioSceneBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        register_studio_module(L);
        register_ui_module(L);
    }
};

TEST_F(StudioSceneBindingsTest, CallsAnswerAsScriptsExpect) {
    struct Case {
        const char* what;
        const char* setup;
        const char* expr;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"a plain frame has no action", "", "tostring(ccs.ActionFrame:new():getAction(1))", "nil"},
        {"a rotation frame turns relative to its source",
         "a = ccs.ActionRotationFrame:new() a:setRotation(90) b = ccs.ActionRotationFrame:new() b:setRotation(30)",
         "tolua.type(a:getAction(1, b)) .. ' ' .. tolua.type(a:getAction(1, nil))", "cc.RotateBy cc.RotateTo"},
        {"tint colour round trip", "t = ccs.ActionTintFrame:new() t:setColor({r = 1, g = 2, b = 3})",
         "t:getColor().r .. t:getColor().g .. t:getColor().b", "123"},
        {"fade opacity round trip", "f = ccs.ActionFadeFrame:new() f:setOpacity(128)", "f:getOpacity()", "128"},
        {"an empty easing table", "f = ccs.ActionMoveFrame:new() f:setEasingType(-1) f:setEasingParameter({})",
         "tolua.type(f:getAction(1))", "cc.MoveTo"},
        {"an animation nobody loaded", "",
         "tostring(ccs.ActionManagerEx:getInstance():playActionByName('a.json', 'b'))", "nil"},
        {"the manager is one object", "", "ccs.ActionManagerEx:getInstance() == ccs.ActionManagerEx:getInstance()",
         "true"},
        {"attribute defaults", "a = ccs.ComAttribute:create()",
         "a:getInt('x') .. a:getInt('x', 7) .. '[' .. a:getString('x') .. ']'", "07[]"},
        {"attribute values", "a = ccs.ComAttribute:create() a:setInt('n', 3)", "a:getString('n')", "3"},
        {"scene reader version", "", "ccs.SceneReader:sceneReaderVersion()", "1.0.0.0"},
        {"scene reader target cleared by anything", "r = ccs.SceneReader:getInstance()",
         "tolua.type(r:setTarget(function() end)) .. r:getAttachComponentType()", "ccs.SceneReader0"},
        {"a scene file of another kind", "", "tostring(ccs.SceneReader:getInstance():createNodeWithSceneFile('a.txt'))",
         "nil"},
        {"a render component holding a node", "n = cc.Node:create() c = ccs.ComRender:create(n, 'r')",
         "c:getNode() == n and c:getName()", "r"},
        {"a controller made by new", "", "tolua.type(ccs.ComController:new())", "ccs.ComController"},
        {"reader file path", "g = ccs.GUIReader:getInstance() g:setFilePath('ui/')", "g:getFilePath()", "ui/"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.setup, c.expr), c.expected) << c.what;
}

TEST_F(StudioSceneBindingsTest, MisuseRaisesTheFamilyTexts) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"ccs.ActionMoveFrame:new():getAction(1, nil)", member("ccs.ActionMoveFrame:getAction", 2, 1)},
        {"ccs.ActionFrame:new():getAction({})", member("ccs.ActionFrame:getAction", 1, 1)},
        {"ccs.ActionObject:new():play(5)", member("ccs.ActionObject:play", 1, 0)},
        {"ccs.ActionManagerEx:getInstance():playActionByName('a', 'b', 3)",
         member("ccs.ActionManagerEx:playActionByName", 3, 2)},
        {"ccs.ComAttribute:create():getFloat('a', 1, 2)", member("ccs.ComAttribute:getFloat", 3, 1)},
        {"ccs.ComAudio:create():playEffect({})", member("ccs.ComAudio:playEffect", 1, 0)},
        {"ccs.SceneReader:getInstance():setTarget()", member("ccs.SceneReader:setTarget", 0, 1)},
    };
    for (const auto& c : cases)
        EXPECT_NE(run(c.first).find(c.second), std::string::npos) << c.first << ": " << run(c.first);
}

TEST_F(StudioSceneBindingsTest, DestroyedSingletonsEmptyTheirUserdata) {
    ASSERT_EQ(run("m = ccs.ActionManagerEx:getInstance()\n"
                  "ccs.ActionManagerEx:destroyInstance()\n"
                  "g = ccs.GUIReader:getInstance()\n"
                  "ccs.GUIReader:destroyInstance()\n"
                  "r = ccs.SceneReader:getInstance()\n"
                  "ccs.SceneReader:destroyInstance()\n"),
              "");
    EXPECT_NE(run("m:getStudioVersionNumber()"), "");
    EXPECT_NE(run("g:getFilePath()"), "");
    EXPECT_NE(run("r:getNodeByTag(1)"), "");
    EXPECT_EQ(eval("", "ccs.SceneReader:getInstance():getNodeByTag(1) == nil"), "true");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
