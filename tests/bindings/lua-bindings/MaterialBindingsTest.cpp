// Materials, techniques, passes and their render state from Lua, in
// tests/bindings/lua-bindings/materials.lua.
#include <string>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "files/FileUtils.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Runs the material scripts on a freshly initialised RenderState, with search paths that reach the
// fixture materials and a white 1 x 1 image. Each script finds a ready `program` and `state` as
// Lua globals.
class MaterialBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        RenderState::finalize();
        RenderState::initialize();
        FileUtils* fu = FileUtils::getInstance();
        // FileUtils is shared, so its paths are saved before the two additions and put back in
        // TearDown.
        savedSearchPaths = fu->getSearchPaths();
        test::Pixels white;
        white.width = white.height = 1;
        white.rgba = {255, 255, 255, 255};
        ASSERT_TRUE(test::writePng(dir.file("materials_white.png"), white));
        fu->addSearchPath(dir.path(), true);
        fu->addSearchPath(test::fixturePath("materials"), true);
        run(R"(
            program = cc.GLProgram:createWithByteArrays(
                'attribute vec4 a_position; void main() { gl_Position = a_position; }',
                'void main() { gl_FragColor = vec4(1.0); }')
            state = cc.GLProgramState:create(program))");
    }
    void TearDown() override {
        BindingsTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        RenderState::finalize();
    }
    // Being a member, the directory outlasts TearDown, so the image in it stays readable for as
    // long as the scripts run.
    test::TempDir dir;
    std::vector<std::string> savedSearchPaths;
};

CAIRN_LUA_SCENARIOS(MaterialBindingsTest, "lua-bindings/materials.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
