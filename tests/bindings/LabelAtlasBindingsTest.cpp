// cc.LabelAtlas from Lua: its creator is _create (there is no create; the
// errors name the engine's create), the forms tried by argument count, and
// hostile arguments.
#include <string>

#include "bindings/BindingsTestSupport.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

// Gives the scripts the folder of the font fixtures in the global dir, which ends in a slash so
// that file names can be appended directly.
class LabelAtlasBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // The path is pasted into a Lua string in single quotes, so it must contain no quote or
        // backslash.
        ASSERT_EQ(run("dir = '" + test::fixturePath("fonts") + "/'"), "");
    }
};

// The label a is a global and is carried through the later checks, so their order matters: the
// texture it holds is used again below as t.
TEST_F(LabelAtlasBindingsTest, CreatorsAndText) {
    // Its own table has no create; the atlas node's is inherited.
    EXPECT_EQ(eval("", "rawget(cc.LabelAtlas, 'create')"), "nil");
    EXPECT_EQ(eval("", "tolua.type(cc.LabelAtlas:_create())"), "cc.LabelAtlas");
    EXPECT_EQ(eval("", "cc.LabelAtlas:_create():getString()"), "");
    // Cells of 16 x 16 with the first one standing for character 48, which is '0'. The text '0123'
    // therefore uses the first four cells and draws four quads.
    ASSERT_EQ(run("a = cc.LabelAtlas:_create('0123', dir .. 'charmap.png', 16, 16, 48)"), "");
    EXPECT_EQ(eval("", "tolua.type(a) .. ' ' .. a:getString() .. ' ' .. a:getQuadsToDraw()"), "cc.LabelAtlas 0123 4");
    // The zero byte is escaped for Lua, so the C++ literal does not end early. The '2' is appended
    // separately because Lua would read '\02' as one character. The setter answers the label
    // itself, which allows chaining.
    EXPECT_EQ(eval("", "a:setString('01\\0' .. '2') == a"), "true");
    EXPECT_EQ(eval("", "#a:getString()"), "4") << "pushed with its length";
    // Four characters of 16 each make 64; the zero byte takes up a cell like the others.
    EXPECT_EQ(eval("", "a:getContentSize().width"), "64");
    EXPECT_EQ(eval("", "tolua.type(cc.LabelAtlas:_create('01', dir .. 'charmap.plist'))"), "cc.LabelAtlas");
    // A file that cannot be loaded answers nil and raises no error, here for a plist and below for
    // an image.
    EXPECT_EQ(eval("", "cc.LabelAtlas:_create('01', dir .. 'charmap_missing.plist')"), "nil");
    EXPECT_EQ(eval("", "cc.LabelAtlas:_create('01', dir .. 'missing.png', 16, 16, 48)"), "nil");
    EXPECT_EQ(eval("", "tolua.type(cc.LabelAtlas:new())"), "cc.LabelAtlas");

    // Five arguments: the file form first, then the texture form.
    ASSERT_EQ(run("b = cc.LabelAtlas:_create() t = a:getTexture()"), "");
    EXPECT_EQ(eval("", "b:initWithString('9', dir .. 'charmap.png', 16, 16, 48)"), "true");
    // A texture does not convert to a file name, so the first form fails and the second one is
    // tried.
    EXPECT_EQ(eval("", "b:initWithString('9', t, 8, 8, 48)"), "true");
    EXPECT_EQ(eval("", "b:initWithString('9', nil, 8, 8, 48)"), "false") << "nil is an empty file name";
    EXPECT_EQ(eval("", "b:initWithString('9', dir .. 'charmap.plist')"), "true");
}

// The texts are compared whole: creator errors have no line end, while the member's count errors
// end in a space and a line feed. As both forms of initWithString take five arguments, wrong types
// there read "5, was expecting 5".
TEST_F(LabelAtlasBindingsTest, WrongForms) {
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"cc.LabelAtlas:_create(1)", "cc.LabelAtlas:create has wrong number of arguments: 1, was expecting 2"},
        {"cc.LabelAtlas:_create({}, {})", "cc.LabelAtlas:create has wrong number of arguments: 2, was expecting 2"},
        {"cc.LabelAtlas:_create():initWithString('x')",
         "cc.LabelAtlas:initWithString has wrong number of arguments: 1, was expecting 5 \n"},
        {"cc.LabelAtlas:_create():initWithString('x', {}, 1, 2, 3)",
         "cc.LabelAtlas:initWithString has wrong number of arguments: 5, was expecting 5 \n"},
        {"cc.LabelAtlas:_create():setString({})", "invalid arguments in function 'lua_cairn_LabelAtlas_setString'"},
        {"cc.LabelAtlas.getString(cc.Node:create())",
         "invalid 'self' in function 'lua_cairn_LabelAtlas_getString': expected cc.LabelAtlas, got cc.Node"},
    };
    // Each row is a chunk of its own, so an error in one does not affect the next.
    for (const Case& c : cases) EXPECT_EQ(run(c.code), c.error) << c.code;
    // Hostile values reach the engine as numbers it can survive.
    EXPECT_EQ(run("local a = cc.LabelAtlas:_create('12', dir .. 'charmap.png', 16, 16, 0/0)"
                  " a:setString(string.rep('7', 3000))"
                  " cc.LabelAtlas:_create('12', dir .. 'charmap.png', -1, 2^40, 2^53)"
                  " cc.LabelAtlas:_create():setString(nil)"),
              "");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
