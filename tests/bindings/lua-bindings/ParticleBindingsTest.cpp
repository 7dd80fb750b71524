// Particle systems, batches, per-particle arrays, presets and motion
// streaks from Lua; the scripts are tests/bindings/lua-bindings/particles.lua.
#include <string>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class ParticleBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        run("dir = '" + test::fixturePath("particles") + "/'");
    }
};

CAIRN_LUA_SCENARIOS(ParticleBindingsTest, "lua-bindings/particles.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
