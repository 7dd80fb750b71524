// 2D physics through the bindings: joints and worlds used after the engine
// deleted them, once the pool let them go. Refused calls, accepted forms,
// extreme inputs, solve views kept past their handler and point lists that
// give the engine nothing to build are in tests/bindings/lua-bindings/physics.lua.
#include <string>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class PhysicsBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        ASSERT_EQ(run("scene = cc.Scene:createWithPhysics(); scene:retain()\n"
                      "world = scene:getPhysicsWorld(); world:setAutoStep(false)\n"
                      "function place(body, x, y)\n"
                      "  local n = cc.Node:create(); n:setPosition(x, y); scene:addChild(n); n:setPhysicsBody(body)\n"
                      "  return n\n"
                      "end\n"
                      "a = cc.PhysicsBody:createCircle(5); place(a, 0, 100)\n"
                      "b = cc.PhysicsBody:createCircle(5); place(b, 50, 100)\n"
                      "shape = a:getFirstShape()\n"
                      "p = {x = 0, y = 0}"),
                  "");
    }
    void TearDown() override {
        run("if scene then scene:release() end scene = nil world = nil");
        BindingsTest::TearDown();
    }
};

CAIRN_LUA_SCENARIOS(PhysicsBindingsTest, "lua-bindings/physics.lua");

TEST_F(PhysicsBindingsTest, JointsAndWorldsUsedAfterDeletionRaiseTheReceiverError) {
    ASSERT_EQ(run("joint = cc.PhysicsJointPin:construct(a, b, p)\n"
                  "world:addJoint(joint); world:step(1/60)\n"
                  "assert(joint:getTag() == 0)\n"
                  "world:removeJoint(joint); world:step(1/60)"),
              "");
    EXPECT_EQ(run("joint:getTag()"), "invalid 'cobj' in function 'lua_cairn_physics_PhysicsJoint_getTag'");
    // A new joint at a reused address is not the dead one's userdata.
    EXPECT_EQ(eval("j2 = cc.PhysicsJointGear:construct(a, b, 0, 1)", "tolua.type(j2) .. tostring(j2 ~= joint)"),
              "cc.PhysicsJointGeartrue");

    // A body's destruction takes its joints with it, also those it had
    // outside the world when it left the world.
    ASSERT_EQ(run("j3 = cc.PhysicsJointMotor:construct(a, b, 1)\n"
                  "world:removeBody(a); a:getNode():removeFromParent(); world:step(1/60)"),
              "");
    ASSERT_EQ(run("a = nil"), "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(run("j3:getRate()"), "invalid 'cobj' in function 'lua_cairn_physics_PhysicsJointMotor_getRate'");

    ASSERT_EQ(run("scene:release(); scene = nil"), "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(run("world:getGravity()"), "invalid 'cobj' in function 'lua_cairn_physics_PhysicsWorld_getGravity'");
    EXPECT_EQ(run("world:rayCast(function() end, p, p)"),
              "invalid 'cobj' in function 'lua_cairn_physics_PhysicsWorld_rayCast'");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
