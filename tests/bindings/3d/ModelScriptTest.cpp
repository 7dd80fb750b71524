// What scripts make of the 3D value and model classes: boxes and rays, bare
// meshes and model caches beside the shared one. The scripts are
// tests/bindings/3d/volumes.lua and tests/bindings/3d/model_objects.lua.
#include <string>

#include "LuaScenario.h"
#include "base/AutoreleasePool.h"
#include "BindingsTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "TestSupport.h"

namespace cairn {
namespace {

// The bindings fixture with every module open, the fixture folder as
// `fixtures`, a temporary folder as `dir` (both ending with "/"), and
// drainPool() ending the frame's autoreleased objects.
class ModelScriptTest : public bindingstest::BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        lua_module_register(L);
        const std::string fixtures = test::fixturePath("");
        lua_pushlstring(L, fixtures.data(), fixtures.size());
        lua_setglobal(L, "fixtures");
        lua_pushlstring(L, dir.path().data(), dir.path().size());
        lua_setglobal(L, "dir");
        test::setLuaFunction(L, "drainPool", [](lua_State*) {
            PoolManager::getInstance()->getCurrentPool()->clear();
            return 0;
        });
    }
    test::TempDir dir;
};

using VolumeScriptTest = ModelScriptTest;
CAIRN_LUA_SCENARIOS(VolumeScriptTest, "3d/volumes.lua");
CAIRN_LUA_SCENARIOS(ModelScriptTest, "3d/model_objects.lua");

}  // namespace
}  // namespace cairn
