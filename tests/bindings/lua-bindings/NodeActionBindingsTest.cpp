// The node's action calls from Lua, on actions made natively: scripts count
// and stop actions by tag and flags, and receive them as their own classes.
#include "actions/ActionInterval.h"
#include "BindingsTestSupport.h"
#include "scene2d/Node.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

namespace cairn {
namespace bindingstest {
namespace {

using NodeActionBindingsTest = BindingsTest;

TEST_F(NodeActionBindingsTest, ScriptsCountFindAndStopANodesActions) {
    Node* hero = Node::create();
    hero->retain();
    auto tagged = [](Action* a, int tag, unsigned flags) {
        a->setTag(tag);
        a->setFlags(flags);
        return a;
    };
    hero->runAction(tagged(MoveBy::create(1, Vec2(1, 0)), 5, 1));
    hero->runAction(tagged(RotateBy::create(1, 90), 5, 2));
    hero->runAction(tagged(DelayTime::create(1), 6, 4));
    bindings::pushObject(L, "cc.Node", hero);
    lua_setglobal(L, "hero");

    EXPECT_EQ(eval("", "hero:getNumberOfRunningActions()"), "3");
    EXPECT_EQ(eval("", "hero:getNumberOfRunningActionsByTag(5)"), "2");
    EXPECT_EQ(eval("", "hero:getActionByTag(7) == nil"), "true");
    EXPECT_EQ(eval("", "tolua.type(hero:getActionByTag(6))"), "cc.DelayTime");
    EXPECT_EQ(eval("", "hero:getActionByTag(6):getTag() .. ' ' .. hero:getActionByTag(6):getDuration()"), "6 1");
    hero->stopActionByTag(6);
    EXPECT_EQ(eval("hero:stopActionByTag(5)", "hero:getNumberOfRunningActionsByTag(5)"), "1");
    EXPECT_EQ(eval("", "hero:getNumberOfRunningActions()"), "1");
    EXPECT_EQ(eval("hero:stopActionsByFlags(0)", "hero:getNumberOfRunningActions()"), "1");
    EXPECT_EQ(eval("hero:stopActionsByFlags(2)", "hero:getNumberOfRunningActions()"), "0");
    hero->runAction(tagged(DelayTime::create(1), 8, 0));
    EXPECT_EQ(eval("hero:stopAllActionsByTag(8)", "hero:getNumberOfRunningActions()"), "0");

    // nil passes null, which runs nothing; a wrong type is a script error.
    // Neither adds an action.
    run("hero:runAction(nil)");
    EXPECT_EQ(eval("", "hero:getNumberOfRunningActions()"), "0");
    EXPECT_NE(errorOf("hero:runAction('move')"), "");
    EXPECT_NE(errorOf("hero:runAction(hero)"), "");
    hero->release();
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
