// Materials, techniques, passes and their render state from Lua: built from
// the fixture file and from a program state, their lookups out of range, the
// objects they need, and the parent link a script sets.
#include <string>

#include "bindings/BindingsTestSupport.h"
#include "platform/FileUtils.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Runs short Lua chunks against the bindings and compares text: run gives back the error, or "" on
// success, and eval runs a setup chunk and gives an expression's value as a string. SetUp leaves
// the globals program and state for the tests to build materials from, after restarting the render
// state and adding two search paths. Those paths belong to a shared FileUtils, so TearDown puts
// the old list back. Objects that must outlive a clear of the autorelease pool are retained by the
// scripts and released at the end.
class MaterialBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // Finalize comes first, so render state left over from earlier code is dropped before it
        // is set up again.
        RenderState::finalize();
        RenderState::initialize();
        FileUtils* fu = FileUtils::getInstance();
        // Taken before the two addSearchPath calls below, so the saved list holds neither folder.
        savedSearchPaths = fu->getSearchPaths();
        test::Pixels white;
        white.width = white.height = 1;
        white.rgba = {255, 255, 255, 255};
        ASSERT_TRUE(test::writePng(dir.file("materials_white.png"), white));
        fu->addSearchPath(dir.path(), true);
        fu->addSearchPath(test::fixturePath("materials"), true);
        // No local here: later chunks find program and state only because they are globals.
        ASSERT_EQ(run(R"(
            program = cc.GLProgram:createWithByteArrays(
                'attribute vec4 a_position; void main() { gl_Position = a_position; }',
                'void main() { gl_FragColor = vec4(1.0); }')
            state = cc.GLProgramState:create(program))"),
                  "");
    }
    // The fixture's members are destroyed after TearDown, so dir still exists while its path is
    // taken off the search list.
    void TearDown() override {
        BindingsTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        RenderState::finalize();
    }
    test::TempDir dir;
    std::vector<std::string> savedSearchPaths;
};

TEST_F(MaterialBindingsTest, MaterialsFromAFileAndFromAProgramState) {
    // Each eval below runs this chunk again and loads a new m, so a technique set in one check
    // does not carry over to the next.
    const std::string file = "m = cc.Material:createWithFilename('two_techniques.material')";
    EXPECT_EQ(eval(file, "m:getTechniqueCount()"), "2");
    EXPECT_EQ(eval(file, "m:getName() .. ' ' .. m:getTechnique():getName()"), "quad lit");
    // An unknown name leaves the current technique alone: 'unlit' stays after 'nowhere'.
    EXPECT_EQ(eval(file + " m:setTechnique('unlit') m:setTechnique('nowhere')", "m:getTechnique():getName()"), "unlit");
    EXPECT_EQ(eval(file, "m:getTechniqueByName('nowhere')"), "nil");
    EXPECT_EQ(eval(file, "#m:getTechniques() .. ' ' .. tolua.type(m:getTechniques()[2])"), "2 cc.Technique");
    EXPECT_EQ(eval("", "cc.Material:createWithFilename('missing.material')"), "nil");

    const std::string made = "g = cc.Material:createWithGLStateProgram(state)";
    EXPECT_EQ(eval(made, "g:getTechniqueCount() .. ' ' .. g:getTechnique():getPassCount()"), "1 1");
    EXPECT_EQ(eval(made, "tolua.type(g:getTechnique():getPassByIndex(0))"), "cc.Pass");
    EXPECT_EQ(eval(made, "tolua.type(g:clone())"), "cc.Material");
    EXPECT_EQ(eval(made + " p = g:getTechnique():getPassByIndex(0)", "p:getHash() == p:getHash()"), "true");
    EXPECT_EQ(eval(made, "tolua.type(g:getTechnique():getPassByIndex(0):getGLProgramState())"), "cc.GLProgramState");
}

TEST_F(MaterialBindingsTest, OutOfRangeIndicesAndMissingObjects) {
    const std::string made = "g = cc.Material:createWithGLStateProgram(state) t = g:getTechnique()";
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The material has one technique with one pass, so 0 is the only valid index: 1 is just past
    // the end, and -2^40 does not fit in 32 bits. getPasses returns a Lua table counted from 1, so
    // its entry 2 is the missing one.
    const Case lookups[] = {
        {"t:getPassByIndex(99)", "nil"},     {"t:getPassByIndex(-1)", "nil"},         {"t:getPassByIndex(1)", "nil"},
        {"g:getTechniqueByIndex(1)", "nil"}, {"g:getTechniqueByIndex(-2^40)", "nil"}, {"t:getPasses()[2]", "nil"},
    };
    for (const Case& c : lookups) EXPECT_EQ(eval(made, c.expression), c.expected) << c.expression;

    // The matrix has 15 numbers where a 4 x 4 one needs 16. The argument count is right, which is
    // why the message reads "1, was expecting 1".
    const Case refused[] = {
        {"g:addTechnique(t:getPassByIndex(0))", "invalid arguments in function 'lua_cairn_Material_addTechnique'"},
        {"t:getPassByIndex(0):bind({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0})",
         "cc.Pass:bind has wrong number of arguments: 1, was expecting 1 \n"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(startOf(run(made + "\n" + c.expression), c.expected), c.expected) << c.expression;
    // nil passes null, which adds nothing: the next pass is the second.
    for (const char* code :
         {"t:addPass(nil)", "g:addTechnique(nil)", "assert(cc.Material:createWithProperties(nil) == nil)"})
        EXPECT_EQ(run(made + "\n" + code), "") << code;
    // made builds a new t with one pass, and the added one makes 1 + 1 = 2.
    EXPECT_EQ(eval(made + " t:addPass(cc.Pass:createWithGLProgramState(t, state))", "t:getPassCount()"), "2");
}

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
    // Arithmetic binds tighter than .. in Lua, so this joins two differences: the first setTexture
    // adds one reference, and setting the same texture again adds none.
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
    // create's own reference still sits in the autorelease pool, so the parent dies only at the
    // clear below. The child survives that clear through its retain.
    ASSERT_EQ(run("parent:release() parent = nil"), "");
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(eval("", "child:getTopmost(nil) == child"), "true");
    // Called through the base class, because child:bind would find the bind that cc.Pass has
    // itself.
    EXPECT_EQ(run("cc.RenderState.bind(child, nil)"), "");
    // A loop of parents would never end a walk up the chain.
    EXPECT_EQ(eval("a = cc.Technique:create(nil) b = cc.Pass:create(a) a:setParent(b)", "a:getTopmost(nil) == a"),
              "true");
    // Pays back the three retains still open; the parent's was released above.
    EXPECT_EQ(run("child:release() g:release() tex:release()"), "");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
