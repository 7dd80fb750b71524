// Materials, techniques, passes and their render state from Lua: texture
// counts and the parent link a script sets, across a drain of the pool; the
// other checks are in tests/bindings/lua-bindings/materials.lua.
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

class MaterialBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        RenderState::finalize();
        RenderState::initialize();
        FileUtils* fu = FileUtils::getInstance();
        savedSearchPaths = fu->getSearchPaths();
        test::Pixels white;
        white.width = white.height = 1;
        white.rgba = {255, 255, 255, 255};
        ASSERT_TRUE(test::writePng(dir.file("materials_white.png"), white));
        fu->addSearchPath(dir.path(), true);
        fu->addSearchPath(test::fixturePath("materials"), true);
        ASSERT_EQ(run(R"(
            program = cc.GLProgram:createWithByteArrays(
                'attribute vec4 a_position; void main() { gl_Position = a_position; }',
                'void main() { gl_FragColor = vec4(1.0); }')
            state = cc.GLProgramState:create(program))"),
                  "");
    }
    void TearDown() override {
        BindingsTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        RenderState::finalize();
    }
    test::TempDir dir;
    std::vector<std::string> savedSearchPaths;
};

CAIRN_LUA_SCENARIOS(MaterialBindingsTest, "lua-bindings/materials.lua");

TEST_F(MaterialBindingsTest, TexturesAreCountedAndParentsAreForgottenWhenTheyDie) {
    ASSERT_EQ(run(R"(
        g = cc.Material:createWithGLStateProgram(state)
        g:retain()
        tex = cc.Director:getInstance():getTextureCache():addImage('materials_white.png')
        tex:retain()
        before = tex:getReferenceCount()
        g:setTexture(tex)
        once = tex:getReferenceCount()
        g:setTexture(tex)
        twice = tex:getReferenceCount())"),
              "");
    EXPECT_EQ(eval("", "once - before .. ' ' .. twice - once"), "1 0");
    EXPECT_EQ(eval("g:setTexture(nil)", "tostring(g:getTexture()) .. ' ' .. tex:getReferenceCount() - before"),
              "nil 0");

    // A parent set from Lua is not retained, and a child never walks up into
    // a parent that died.
    ASSERT_EQ(run(R"(
        parent = cc.Technique:create(nil)
        parent:retain()
        child = cc.Pass:create(nil)
        child:retain()
        count = parent:getReferenceCount()
        child:setParent(parent))"),
              "");
    EXPECT_EQ(eval("", "parent:getReferenceCount() - count"), "0");
    EXPECT_EQ(eval("", "child:getTopmost(nil) == parent"), "true");
    ASSERT_EQ(run("parent:release() parent = nil"), "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(eval("", "child:getTopmost(nil) == child"), "true");
    EXPECT_EQ(run("cc.RenderState.bind(child, nil)"), "");
    // A loop of parents would never end a walk up the chain.
    EXPECT_EQ(eval("a = cc.Technique:create(nil) b = cc.Pass:create(a) a:setParent(b)", "a:getTopmost(nil) == a"),
              "true");
    EXPECT_EQ(run("child:release() g:release() tex:release()"), "");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
