// 2D physics through the bindings: the exact texts of refused calls, joints
// and worlds used after the engine deleted them, solve views kept past
// their handler, and point lists that give the engine nothing to build.
#include <string>

#include "BindingsTestSupport.h"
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

TEST_F(PhysicsBindingsTest, RefusedCallsRaiseTheirExactTexts) {
    const std::string member = " has wrong number of arguments: ";
    struct Case {
        const char* call;
        std::string error;
    } cases[] = {
        // Static overload sets carry no line break.
        {"cc.PhysicsBody:create(1, 2, 3)", "cc.PhysicsBody:create" + member + "3, was expecting 2"},
        {"cc.PhysicsBody:create('a')", "cc.PhysicsBody:create" + member + "1, was expecting 2"},
        {"cc.PhysicsShapeCircle:create()", "cc.PhysicsShapeCircle:create" + member + "0, was expecting 1\n "},
        {"cc.PhysicsShapeEdgeSegment:create(p)",
         "cc.PhysicsShapeEdgeSegment:create" + member + "1, was expecting 2\n "},
        {"cc.PhysicsShapeCircle:create('r')",
         "invalid arguments in function 'lua_cairn_physics_PhysicsShapeCircle_create'"},
        {"cc.PhysicsBody:createBox(5)", "invalid arguments in function 'lua_cairn_physics_PhysicsBody_createBox'"},
        {"a:getCPBody(1)", "cc.PhysicsBody:getCPBody" + member + "1, was expecting 0 \n"},
        {"a:removeShape({})", "cc.PhysicsBody:removeShape" + member + "1, was expecting 1 \n"},
        {"a:removeShape(1, 5)", "cc.PhysicsBody:removeShape" + member + "2, was expecting 1 \n"},
        {"world:removeBody({})", "cc.PhysicsWorld:removeBody" + member + "1, was expecting 1 \n"},
        {"world:removeBody(nil)", ""},
        {"world:removeJoint('j')", "invalid arguments in function 'lua_cairn_physics_PhysicsWorld_removeJoint'"},
        {"world:getShapes()", "cc.PhysicsWorld:getShapes" + member + "0, was expecting 1 \n"},
        {"world:rayCast(function() end, p)", "rayCast" + member + "2, was expecting 4 \n"},
        {"world:queryPoint(function() end)", "queryPoint" + member + "1, was expecting 3 \n"},
        {"a:getJoints(1)", "getJoints" + member + "1, was expecting 0 \n"},
        {"cc.PhysicsBody:createPolygon()", "createPolygon" + member + "0, was expecting 2\n "},
        {"cc.PhysicsShapePolygon:calculateMoment(1)", "calculateMoment" + member + "1, was expecting 3\n "},
        {"cc.EventListenerPhysicsContact:create():registerScriptHandler(print)",
         "'registerScriptHandler' has wrong number of arguments: 1, was expecting 2\n"},
        {"cc.EventListenerPhysicsContact:create(1)",
         "cc.EventListenerPhysicsContact:create" + member + "1, was expecting 0\n "},
        // Joint constructs: single forms, and overload sets whose only
        // matching form failed.
        {"cc.PhysicsJointFixed:construct(a, b)", "cc.PhysicsJointFixed:construct" + member + "2, was expecting 3\n "},
        {"cc.PhysicsJointFixed:construct(a, nil, p)", ""},
        {"cc.PhysicsJointLimit:construct(a, b, p, p, 5)",
         "cc.PhysicsJointLimit:construct" + member + "5, was expecting 4"},
        {"cc.PhysicsJointPin:construct(a, b, 'x')", "cc.PhysicsJointPin:construct" + member + "3, was expecting 3"},
        {"cc.PhysicsJointPin:construct(nil, b, p)", ""},
        {"cc.PhysicsJointRotaryLimit:construct(a, b, 1)",
         "cc.PhysicsJointRotaryLimit:construct" + member + "3, was expecting 4"},
        // The filters read the shapes they are given; nil passes null, which
        // matches nothing.
        {"cc.EventListenerPhysicsContactWithBodies:create(a, b):hitTest(nil, shape)", ""},
        {"cc.EventListenerPhysicsContactWithGroup:create(1):hitTest(shape, nil)", ""},
        {"cc.EventListenerPhysicsContactWithGroup:create('g')",
         "invalid arguments in function 'lua_cairn_physics_EventListenerPhysicsContactWithGroup_create'"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.call), c.error) << c.call;
}

TEST_F(PhysicsBindingsTest, AcceptedFormsAndEngineGuards) {
    struct Case {
        const char* setup;
        const char* expr;
        const char* value;
    } cases[] = {
        {"", "cc.PhysicsJointRotaryLimit:construct(a, b):getMax()", "0"},
        {"", "cc.PhysicsJointLimit:construct(a, b, p, p, 1, 2):getMax()", "2"},
        {"", "tolua.type(cc.PhysicsJointPin:construct(a, b, p, p))", "cc.PhysicsJointPin"},
        {"", "cc.PhysicsJointSpring:construct(a, b, p, p, 1, 2):getWorld()", "nil"},
        {"", "a:getCPBody() == a", "true"},
        {"a:setCategoryBitmask(-1)", "a:getCategoryBitmask()", "-1"},
        {"shape:setCategoryBitmask(-1)", "shape:getCategoryBitmask()", "-1"},
        {"", "shape:setMass(2) == shape", "true"},
        {"", "cc.PhysicsShapeBox:create({width = 10}):getSize().height", "0"},
        {"", "cc.PhysicsShapeCircle:create(1):getBody()", "nil"},
        {"", "cc.PhysicsBody:create():getFirstShape()", "nil"},
        {"", "cc.PhysicsBody:create():getNode()", "nil"},
        {"", "a:addShape(nil)", "nil"},
        {"", "a:removeShape(nil) == a", "true"},
        {"s2 = cc.PhysicsShapeCircle:create(1); s2:setTag(3); a:addShape(s2)", "#a:getShapes()", "2"},
        {"a:removeShape(3)", "#a:getShapes()", "1"},
        {"world:setSpeed(-1)", "world:getSpeed()", "1"},
        {"world:setSpeed(0)", "world:getSpeed()", "0"},
        {"world:setUpdateRate(0); world:setFixedUpdateRate(-5)", "world:getUpdateRate() .. world:getFixedUpdateRate()",
         "10"},
        {"world:setSubsteps(0); world:setFixedUpdateRate(120)", "world:getSubsteps() .. world:getFixedUpdateRate()",
         "1120"},
        {"b:setTag(7); world:step(1/60); world:removeBody('7'); world:step(1/60)", "#world:getAllBodies()", "1"},
        {"", "tolua.type(cc.EventListenerPhysicsContactWithGroup:create(-1))",
         "cc.EventListenerPhysicsContactWithGroup"},
        {"l = cc.EventListenerPhysicsContactWithBodies:create(a, b)", "l:hitTest(shape, b:getFirstShape())", "true"},
        {"", "cc.PhysicsShapePolygon:create({{x = 0, y = 0}}, {}, p)", "nil"},
        // Chipmunk aborts on these: the engine refuses them.
        {"shape:setFriction(-1); shape:setRestitution(0 / 0)", "shape:getFriction() >= 0", "true"},
        {"j = cc.PhysicsJointGear:construct(a, b, 0, 2); j:setMaxForce(-1)", "j:getMaxForce() > 0", "true"},
        {"", "cc.PhysicsShapeBox:create({width = 2, height = 2}):getPoint(99).x", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.setup, c.expr), c.value) << c.setup << " / " << c.expr;
}

TEST_F(PhysicsBindingsTest, EmptyPointListsBuildNothing) {
    const char* calls[] = {
        "cc.PhysicsBody:createPolygon({})",     "cc.PhysicsBody:createEdgeChain({})",
        "cc.PhysicsBody:createEdgePolygon({})", "cc.PhysicsShapePolygon:create({})",
        "cc.PhysicsShapeEdgeChain:create({})",  "cc.PhysicsShapeEdgePolygon:create({})",
    };
    for (const char* call : calls) {
        test::LogCapture log;
        EXPECT_EQ(eval("", std::string("select('#', ") + call + ") .. tostring(" + call + ")"), "1nil") << call;
        EXPECT_TRUE(log.contains("Invalid Native Object")) << call;
    }
    // Not a table: logged, and no result at all.
    test::LogCapture log;
    EXPECT_EQ(eval("", "select('#', cc.PhysicsBody:createPolygon(5))"), "0");
    EXPECT_TRUE(log.contains("Invalid Native Object"));
}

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

// Chipmunk's debug build aborts the process on NaN motion, unsolvable
// constraints and corrupted constraint lists: none of these may reach it.
TEST_F(PhysicsBindingsTest, ExtremeInputsNeverReachChipmunksAborts) {
    const char* scripts[] = {
        "world:step(0 / 0); world:step(1 / 0); world:setSpeed(1 / 0); world:step(1/60)",
        "world:setGravity({x = 0 / 0, y = 0}); world:step(1/60); assert(world:getGravity().x == 0)",
        "world:addJoint(cc.PhysicsJointSpring:construct(a, b, p, p, -1e30, -1e30))",
        "world:addJoint(cc.PhysicsJointPin:construct(a, b, {x = 1e30, y = 1e30}))",
        ("s1 = cc.PhysicsBody:createEdgeBox({width = 5, height = 5}); place(s1, 0, 0)\n"
         "s2 = cc.PhysicsBody:createEdgeBox({width = 5, height = 5}); place(s2, 20, 0)\n"
         "world:addJoint(cc.PhysicsJointPin:construct(s1, s2, p)); world:addJoint(cc.PhysicsJointSpring:construct(s1, "
         "s2, p, p, 1, 1))"),
        ("world:addJoint(cc.PhysicsJointGear:construct(a, b, 0, 1)); world:step(1/60); a:setDynamic(false); "
         "b:setDynamic(false)"),
        "assert(cc.PhysicsJointDistance:construct(a, a, p, {x = 1, y = 0}) == nil)",
        "cc.PhysicsBody:createBox({width = 1e38, height = 1e38}); a:applyImpulse({x = 1e38, y = 1e38})",
        "place(cc.PhysicsBody:create(1 / 0, 1 / 0), 0, 0); a:setMass(1 / 0); a:addMass(1 / 0)",
    };
    for (const char* script : scripts) {
        EXPECT_EQ(run(script), "") << script;
        EXPECT_EQ(run("for i = 1, 20 do world:step(1/60) end"), "") << script;
    }
    EXPECT_EQ(run("world:setSubsteps(2 ^ 31 - 1)"),
              "cc.PhysicsWorld:setSubsteps: argument #1 is out of range (-2147483648 to 1000)");
    EXPECT_EQ(run("cc.PhysicsJointRatchet:construct(a, b, 0 / 0, 1)"),
              "cc.PhysicsJointRatchet:construct: argument #3 is out of range (-3.4028234663852886e+38 to "
              "3.4028234663852886e+38)");
}

TEST_F(PhysicsBindingsTest, SolveViewsDieWithTheirHandlerCall) {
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
    EXPECT_EQ(eval("", "tostring(chained) .. tostring(stepped == world)"), "truetrue");
    EXPECT_EQ(run("kept:getFriction()"),
              "invalid 'cobj' in function 'lua_cairn_physics_PhysicsContactPreSolve_getFriction'");
    EXPECT_EQ(run("post:getRestitution()"),
              "invalid 'cobj' in function 'lua_cairn_physics_PhysicsContactPostSolve_getRestitution'");
    run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener)");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
