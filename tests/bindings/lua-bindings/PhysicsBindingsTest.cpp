// 2D physics through the bindings, on a physics scene the fixture builds:
// the cases are in tests/bindings/lua-bindings/physics.lua.
#include "BindingsTestSupport.h"
#include "LuaScenario.h"

namespace cairn {
namespace bindingstest {
namespace {

class PhysicsBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        run("scene = cc.Scene:createWithPhysics(); scene:retain()\n"
            "world = scene:getPhysicsWorld(); world:setAutoStep(false)\n"
            "function place(body, x, y)\n"
            "  local n = cc.Node:create(); n:setPosition(x, y); scene:addChild(n); n:setPhysicsBody(body)\n"
            "  return n\n"
            "end\n"
            "a = cc.PhysicsBody:createCircle(5); place(a, 0, 100)\n"
            "b = cc.PhysicsBody:createCircle(5); place(b, 50, 100)\n"
            "shape = a:getFirstShape()\n"
            "p = {x = 0, y = 0}");
    }
    void TearDown() override {
        run("if scene then scene:release() end scene = nil world = nil");
        BindingsTest::TearDown();
    }
};

CAIRN_LUA_SCENARIOS(PhysicsBindingsTest, "lua-bindings/physics.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
