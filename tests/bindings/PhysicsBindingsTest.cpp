// 2D physics through the bindings: joints and worlds used after the engine
// deleted them, solve views kept past their handler, and point lists that
// give the engine nothing to build. Refused calls, accepted forms and
// extreme inputs are in tests/lua/bindings/physics.lua.
#include <string>

#include "BindingsTestSupport.h"
#include "LuaScenario.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Drives a physics world from Lua and checks what a script sees once the native side has gone.
// SetUp leaves a retained scene, its world and two bodies in globals, with automatic stepping off,
// so that simulation advances through the scripts' own world:step calls. The tests then remove
// joints, bodies or the scene, or let a contact handler return, and call through the Lua value
// they kept, which must raise an 'invalid cobj' error. A test that releases the scene itself must
// also set it to nil, or TearDown would release it twice.
class PhysicsBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // The scene is retained because the tests clear the autorelease pool. The circles have
        // radius 5 and centres 50 apart, which leaves a gap of 50 - 10 = 40, so they start out not
        // touching.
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
        // Runs before the base TearDown, while the Lua state is still there to run it.
        run("if scene then scene:release() end scene = nil world = nil");
        BindingsTest::TearDown();
    }
};

CAIRN_LUA_SCENARIOS(PhysicsBindingsTest, "bindings/physics.lua");

TEST_F(PhysicsBindingsTest, EmptyPointListsBuildNothing) {
    const char* calls[] = {
        "cc.PhysicsBody:createPolygon({})",     "cc.PhysicsBody:createEdgeChain({})",
        "cc.PhysicsBody:createEdgePolygon({})", "cc.PhysicsShapePolygon:create({})",
        "cc.PhysicsShapeEdgeChain:create({})",  "cc.PhysicsShapeEdgePolygon:create({})",
    };
    for (const char* call : calls) {
        // A new capture for each call, so a message logged by one cannot satisfy the check of the
        // next.
        test::LogCapture log;
        // The call runs twice: select('#') counts its results and tostring shows the value, so
        // "1nil" means exactly one result, and that is nil.
        EXPECT_EQ(eval("", std::string("select('#', ") + call + ") .. tostring(" + call + ")"), "1nil") << call;
        EXPECT_TRUE(log.contains("Invalid Native Object")) << call;
    }
    // Not a table: logged, and no result at all.
    test::LogCapture log;
    // Only the count is asked for, since tostring raises an error when given no value at all.
    EXPECT_EQ(eval("", "select('#', cc.PhysicsBody:createPolygon(5))"), "0");
    EXPECT_TRUE(log.contains("Invalid Native Object"));
}

TEST_F(PhysicsBindingsTest, JointsAndWorldsUsedAfterDeletionRaiseTheReceiverError) {
    // getTag is called once while the joint is alive, so the error after the removal comes from
    // its deletion.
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
    // Drops the references the pool still holds on the removed node and body, so that the body is
    // destroyed. j3 was never passed to addJoint and has to go with it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(run("j3:getRate()"), "invalid 'cobj' in function 'lua_cairn_physics_PhysicsJointMotor_getRate'");

    // Gives up the reference taken in SetUp; the nil makes TearDown skip its own release.
    ASSERT_EQ(run("scene:release(); scene = nil"), "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(run("world:getGravity()"), "invalid 'cobj' in function 'lua_cairn_physics_PhysicsWorld_getGravity'");
    // The arguments are a function and two points, so the error is about the receiver alone.
    EXPECT_EQ(run("world:rayCast(function() end, p, p)"),
              "invalid 'cobj' in function 'lua_cairn_physics_PhysicsWorld_rayCast'");
}

TEST_F(PhysicsBindingsTest, SolveViewsDieWithTheirHandlerCall) {
    // The box is 10 high and centred at y = 10, so its lower edge starts 10 - 5 = 5 above the
    // floor line and must fall before they touch. The 1 + 30 steps of 1/60 give it about half a
    // second. The handlers store their views in globals to keep them past the call.
    ASSERT_EQ(run("floor = cc.PhysicsBody:createEdgeSegment({x = -100, y = 0}, {x = 100, y = 0})\n"
                  "floor:setContactTestBitmask(-1); place(floor, 0, 0)\n"
                  "box = cc.PhysicsBody:createBox({width = 10, height = 10}); box:setContactTestBitmask(-1)\n"
                  "place(box, 0, 10)\n"
                  "listener = cc.EventListenerPhysicsContact:create()\n"
                  "listener:registerScriptHandler(function() return true end, 53)\n"
                  "listener:registerScriptHandler(function(c, s)\n"
                  "  kept = s; friction = s:getFriction(); chained = s:setFriction(0.2) == s\n"
                  "  return true end, 54)\n"
                  "listener:registerScriptHandler(function(c, s) post = s end, 55)\n"
                  "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)\n"
                  "stepped = world:step(1/60)\n"
                  "for i = 1, 30 do world:step(1/60) end"),
              "");
    // chained is set only inside a handler, so "true" also proves that the handler ran; otherwise
    // it would read "nil".
    EXPECT_EQ(eval("", "tostring(chained) .. tostring(stepped == world)"), "truetrue");
    EXPECT_EQ(run("kept:getFriction()"),
              "invalid 'cobj' in function 'lua_cairn_physics_PhysicsContactPreSolve_getFriction'");
    EXPECT_EQ(run("post:getRestitution()"),
              "invalid 'cobj' in function 'lua_cairn_physics_PhysicsContactPostSolve_getRestitution'");
    // A listener with a fixed priority is tied to no node, so releasing the scene would not remove
    // it from the dispatcher.
    run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener)");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
