// The rules every binding module shares, checked on real objects of each
// module: nil for an object parameter, the order of an overload set's
// tries, the expected count of a wrong-number text, results and "new". The
// scripts are tests/bindings/lua-bindings/conformance_<module>.lua, and
// record_getters.lua for the getters that fill a table they are given.
#include <string>

#include "LuaScenario.h"
#include "base/AutoreleasePool.h"
#include "BindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class ConformanceTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        lua_module_register(L);
        test::Pixels p;
        p.width = 8;
        p.height = 8;
        p.rgba.assign(8 * 8 * 4, 200);
        ASSERT_TRUE(test::writePng(dir.file("img.png"), p));
        run("dir = '" + dir.path() + "'");
        run("fixtures = '" + std::string(CAIRN_SOURCE_DIR) + "/tests/fixtures/'");
    }
    test::TempDir dir;
};

using ConformanceCcTest = ConformanceTest;
using ConformanceUiTest = ConformanceTest;
using ConformanceStudioTest = ConformanceTest;
using Conformance3dTest = ConformanceTest;
using ConformanceAudioTest = ConformanceTest;
using ConformanceSpineTest = ConformanceTest;
using ConformancePhysicsTest = ConformanceTest;
using ConformanceNavMeshTest = ConformanceTest;
using ConformanceExperimentalTest = ConformanceTest;
using RecordGettersTest = ConformanceTest;
CAIRN_LUA_SCENARIOS(ConformanceCcTest, "lua-bindings/conformance_cc.lua");
CAIRN_LUA_SCENARIOS(ConformanceUiTest, "lua-bindings/conformance_ccui.lua");
CAIRN_LUA_SCENARIOS(ConformanceStudioTest, "lua-bindings/conformance_ccs.lua");
CAIRN_LUA_SCENARIOS(Conformance3dTest, "lua-bindings/conformance_3d.lua");
CAIRN_LUA_SCENARIOS(ConformanceAudioTest, "lua-bindings/conformance_audio.lua");
CAIRN_LUA_SCENARIOS(ConformanceSpineTest, "lua-bindings/conformance_sp.lua");
CAIRN_LUA_SCENARIOS(ConformancePhysicsTest, "lua-bindings/conformance_physics.lua");
CAIRN_LUA_SCENARIOS(ConformanceNavMeshTest, "lua-bindings/conformance_navmesh.lua");
CAIRN_LUA_SCENARIOS(ConformanceExperimentalTest, "lua-bindings/conformance_ccexp.lua");
CAIRN_LUA_SCENARIOS(RecordGettersTest, "lua-bindings/record_getters.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
