// A script builds a scene tree, the Director runs it, and the script reads
// the tree back through the bindings.
#include <string>

#include "bindings/BindingsTestSupport.h"
#include "scene2d/Node.h"
#include "scene2d/Scene.h"

namespace cairn {
namespace bindingstest {
namespace {

const char* const kBuild = R"(
    local scene = cc.Scene:create()
    local root = cc.Node:create():setName('root')
    root:setTag(1)
    scene:addChild(root)
    for i = 1, 3 do
        local n = cc.Node:create()
        n:setName('n' .. i):setTag(10 + i):setPosition(i * 10, i * 20)
        root:addChild(n, 3 - i)          -- later children drawn first
    end
    root:addChild(cc.Node:create(), 0, 'named')
    cc.Director:getInstance():runWithScene(scene)
    built = scene
)";

using SceneScriptTest = BindingsTest;

TEST_F(SceneScriptTest, ScriptBuiltTreeRunsThroughTheDirector) {
    ASSERT_EQ(run(kBuild), "");
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);

    // The engine sees what the script built.
    Scene* running = director->getRunningScene();
    ASSERT_NE(running, nullptr);
    Node* root = running->getChildByName("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 4u);
    EXPECT_TRUE(root->isRunning());

    // And the script reads it back.
    EXPECT_EQ(eval("", "cc.Director:getInstance():getRunningScene() == built"), "true");
    EXPECT_EQ(eval("root = built:getChildByName('root')", "root:getTag() .. root:getName() .. root:getChildrenCount()"),
              "1root4");
    EXPECT_EQ(eval("local n = root:getChildByTag(12)",
                   "n:getName() .. ' ' .. n:getPosition3D().x .. ',' .. n:getPosition3D().y .. ' ' .. n:getLocalZOrder()"),
              "n2 20,40 1");
    EXPECT_EQ(eval("", "root:getChildByTag(12):getParent() == root and root:getParent() == built"), "true");
    EXPECT_EQ(eval("", "root:getChildByName('named') == root:getChildren()[2]"), "true");
    EXPECT_EQ(eval("", "root:getChildByTag(11):isRunning() and tolua.type(root:getScene())"), "cc.Scene");
    // Children in the order the engine keeps them: sorted by local z order
    // (arrival breaks ties) by the frames' visits.
    EXPECT_EQ(eval("local s = '' for _, c in ipairs(root:getChildren()) do s = s .. c:getName() .. ';' end",
                   "s"),
              "n3;named;n2;n1;");

    // Removal through the bindings takes effect in the engine.
    ASSERT_EQ(run("root:getChildByTag(11):removeFromParent(); root:removeChildByTag(13, true)"), "");
    EXPECT_EQ(root->getChildrenCount(), 2u);
    ASSERT_EQ(run("root:removeAllChildren(true)"), "");
    EXPECT_EQ(root->getChildrenCount(), 0u);
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(eval("", "built:getChildByName('root'):getChildrenCount()"), "0");
}

TEST_F(SceneScriptTest, SceneStackFromLua) {
    ASSERT_EQ(run(kBuild), "");
    director->mainLoop(1.0f / 60);
    ASSERT_EQ(run("second = cc.Scene:create(); cc.Director:getInstance():pushScene(second)"), "");
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(eval("", "cc.Director:getInstance():getRunningScene() == second"), "true");
    ASSERT_EQ(run("cc.Director:getInstance():popScene()"), "");
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(eval("", "cc.Director:getInstance():getRunningScene() == built"), "true");
    EXPECT_EQ(eval("", "cc.Director:getInstance():getTotalFrames() > 0"), "true");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
