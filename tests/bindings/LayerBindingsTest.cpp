// Layers, multiplexers, clipping nodes, draw nodes, render textures and
// parallax nodes from Lua: the forms each function takes, what they leave in
// the engine, and the documented texts of the wrong ones.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "bindings/BindingsTestSupport.h"
#include "platform/FileUtils.h"
#include "scene2d/DrawNode.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindingstest {
namespace {

// Runs Lua snippets through run and eval and compares the outcome with exact strings. run gives
// back the error text, which is empty on success; eval executes its first argument and turns the
// value of its second into text. Objects shared by several steps of a test are Lua globals, since
// a local ends with its own snippet. Expected errors are built by member or overload where one of
// them fits and spelled out where the ending differs. Vertex counts and saved files are checked
// from C++.
std::string member(const char* name, int argc, int expected) {
    return std::string(name) + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected) + " \n";
}
// Same wording as member but without the trailing space and newline. The tests compare whole
// strings, so picking the wrong helper fails a test even when both numbers are right.
std::string overload(const char* name, int argc, int expected) {
    return std::string(name) + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected);
}

// The first bytes of a file: PNG or JPEG, and a PNG's colour type.
std::string layerBindingsFileKind(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG has an 8-byte signature, 8 bytes of chunk length and type, 4 each of width and height,
    // then bit depth at offset 24 and colour type at 25, so 26 bytes are just enough.
    unsigned char b[26] = {};
    // A missing file and one shorter than 26 bytes both fail this read and give "none".
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return "none";
    if (b[0] == 0xFF && b[1] == 0xD8) return "jpeg";
    // Colour type 6 is truecolour with alpha. Every other type counts as "png-rgb" here, palette
    // and grey images included.
    if (b[0] == 0x89 && b[1] == 'P') return b[25] == 6 ? "png-rgba" : "png-rgb";
    return "other";
}

using LayerBindingsTest = BindingsTest;

TEST_F(LayerBindingsTest, ColourAndGradientLayers) {
    EXPECT_EQ(eval("local l = cc.LayerColor:create({r = 1, g = 2, b = 3, a = 4}, 30, 40)",
                   "l:getColor().g .. ' ' .. l:getOpacity() .. ' ' .. l:getContentSize().height"),
              "2 4 40");
    // A colour table without alpha is opaque.
    EXPECT_EQ(eval("local l = cc.LayerColor:create({r = 9, g = 9, b = 9})", "l:getOpacity()"), "255");
    // changeWidth must leave the height from the earlier call alone: 7x8 becomes 9x8.
    EXPECT_EQ(eval("local l = cc.LayerColor:create() l:changeWidthAndHeight(7, 8) l:changeWidth(9)",
                   "l:getContentSize().width .. 'x' .. l:getContentSize().height"),
              "9x8");
    EXPECT_EQ(eval("local l = cc.LayerColor:create() l:setBlendFunc({src = 1, dst = 771})",
                   "l:getBlendFunc().src .. ',' .. l:getBlendFunc().dst"),
              "1,771");
    // Two arguments fall between the forms with one and with three, and the message names 1 as the
    // expected count.
    EXPECT_EQ(run("cc.LayerColor:create(1, 2)"), overload("cc.LayerColor:create", 2, 1));

    // g stays a global because the checks below read and change the same gradient.
    ASSERT_EQ(run("g = cc.LayerGradient:create({r = 255, g = 0, b = 0, a = 255}, {r = 0, g = 0, b = 255, a = 100}, "
                  "{x = 1, y = 0})"),
              "");
    EXPECT_EQ(eval("", "g:getStartColor().r .. ' ' .. g:getEndColor().b .. ' ' .. g:getEndOpacity() .. ' ' .. "
                       "g:getVector().x"),
              "255 255 100 1");
    // Opacity is kept in one byte, so 300 wraps to 300 - 256 = 44 instead of being clamped to 255.
    EXPECT_EQ(eval("g:setStartOpacity(300)", "g:getStartOpacity()"), "44");
    EXPECT_EQ(eval("g:setCompressedInterpolation(false)", "g:isCompressedInterpolation()"), "false");
    EXPECT_EQ(run("cc.LayerGradient:create({}, {}, {}, {})"), overload("cc.LayerGradient:create", 4, 3));

    // Every colour table converts as four bytes; a number reaches no form.
    ASSERT_EQ(run("rg = cc.LayerRadialGradient:create({r = 1, g = 2, b = 3, a = 4}, {r = 5, g = 6, b = 7, a = 8}, "
                  "50, {x = 10, y = 20}, 0.5)"),
              "");
    EXPECT_EQ(eval("", "rg:getRadius() .. ' ' .. rg:getCenter().y .. ' ' .. rg:getExpand() .. ' ' .. "
                       "rg:getEndColor().a .. ' ' .. rg:getStartColor3B().b"),
              "50 20 0.5 8 3");
    // The start alpha was 4 at creation. A table without alpha sets it to 255 rather than keeping
    // the old value.
    EXPECT_EQ(eval("rg:setStartColor({r = 9, g = 9, b = 9})", "rg:getStartOpacity()"), "255");
    // The count is right and only the type is wrong, yet the failure is reported as a count error,
    // hence 1 against 1.
    EXPECT_EQ(run("rg:setStartColor(5)"), member("cc.LayerRadialGradient:setStartColor", 1, 1));
    EXPECT_EQ(run("cc.LayerRadialGradient:create(1)"), overload("cc.LayerRadialGradient:create", 1, 5));
    EXPECT_EQ(eval("", "tolua.type(cc.LayerRadialGradient:create())"), "cc.LayerRadialGradient");
}

// Only the active layer is a child of the multiplexer, so parents and child counts show which one
// is switched in.
TEST_F(LayerBindingsTest, MultiplexersSwitchBetweenLayers) {
    ASSERT_EQ(run("a = cc.Layer:create() b = cc.Layer:create()\n"
                  "m = cc.LayerMultiplex:create(a) m:addLayer(b) m:switchTo(1)"),
              "");
    // The index follows the order of adding: a is 0 from create, b is 1 from addLayer. Switching
    // to 1 leaves a without a parent.
    EXPECT_EQ(eval("", "b:getParent() == m and a:getParent() == nil"), "true");
    EXPECT_EQ(eval("m:switchTo(0, true)", "a:getParent() == m"), "true");
    // Layers as separate arguments; nil holes are skipped, other objects
    // refused.
    EXPECT_EQ(eval("local m2 = cc.LayerMultiplex:create(cc.Layer:create(), nil, cc.LayerColor:create())",
                   "m2:getChildrenCount() .. tolua.type(m2:getChildren()[1])"),
              "1cc.Layer");
    // This text ends in a newline with no space before it, which neither helper produces, so it is
    // written out.
    EXPECT_EQ(run("cc.LayerMultiplex:create()"),
              "cc.LayerMultiplex:create has wrong number of arguments: 0, was expecting 1\n");
    // A node that is not a layer gets past the count check and fails on its type, with a different
    // text from the empty call above.
    EXPECT_EQ(run("cc.LayerMultiplex:create(cc.Node:create())"), "error in tolua_cairn_LayerMultiplex_create \n");
    EXPECT_EQ(run("m:initWithArray(5)"), "invalid arguments in function 'lua_cairn_LayerMultiplex_initWithArray'");
    EXPECT_EQ(run("m:switchTo('x')"), member("cc.LayerMultiplex:switchTo", 1, 1));
}

TEST_F(LayerBindingsTest, ClippingNodes) {
    // A nil stencil is accepted. tostring is needed because Lua raises an error when nil is
    // concatenated.
    EXPECT_EQ(eval("local c = cc.ClippingNode:create(nil)", "tostring(c:getStencil()) .. tolua.type(c)"),
              "nilcc.ClippingNode");
    ASSERT_EQ(run("st = cc.DrawNode:create() c = cc.ClippingNode:create(st)"), "");
    // The `and` yields the type name only if both sides are the same Lua object; otherwise the
    // result would be "false". The type must also be the concrete cc.DrawNode.
    EXPECT_EQ(eval("", "c:getStencil() == st and tolua.type(c:getStencil())"), "cc.DrawNode");
    // Three results run together: threshold 0.25, inverted true, and hasContent false because c
    // was given no children.
    EXPECT_EQ(eval("c:setAlphaThreshold(0.25) c:setInverted(true)",
                   "c:getAlphaThreshold() .. tostring(c:isInverted()) .. tostring(c:hasContent())"),
              "0.25truefalse");
    EXPECT_EQ(run("cc.ClippingNode:create(1, 2)"), overload("cc.ClippingNode:create", 2, 0));

    ASSERT_EQ(run("r = cc.ClippingRectangleNode:create({x = 1, y = 2, width = 30, height = 40})"), "");
    // Reads as false, width 30, y 2. Picking the width and the y shows that the fields of the
    // rectangle are not mixed up.
    EXPECT_EQ(eval("r:setClippingEnabled(false)",
                   "tostring(r:isClippingEnabled()) .. r:getClippingRegion().width .. r:getClippingRegion().y"),
              "false302");
    EXPECT_EQ(eval("", "tolua.type(cc.ClippingRectangleNode:create())"), "cc.ClippingRectangleNode");
    EXPECT_EQ(run("cc.ClippingRectangleNode:create(1, 2)"), overload("cc.ClippingRectangleNode:create", 2, 1));
}

// Shapes are drawn from Lua and counted through the native node, in vertices: two for a line,
// three for a triangle, one for a point.
TEST_F(LayerBindingsTest, DrawNodesCollectShapes) {
    EXPECT_EQ(eval("", "cc.DrawNode:create():getLineWidth() .. ' ' .. cc.DrawNode:create(0.5):getLineWidth()"),
              "2 0.5");
    ASSERT_EQ(run("d = cc.DrawNode:create()\n"
                  "white = {r = 1, g = 1, b = 1, a = 1}\n"
                  "d:drawRect({x = 0, y = 0}, {x = 10, y = 10}, white)\n"
                  "d:drawRect({x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}, {x = 0, y = 10}, white)\n"
                  "d:drawSolidRect({x = 0, y = 0}, {x = 10, y = 10}, white)\n"
                  "d:drawDot({x = 5, y = 5}, 2, white)\n"
                  "d:drawPoint({x = 1, y = 1}, 4, white)"),
              "");
    // Fetches the native object behind the global d. Clearing the stack afterwards leaves nothing
    // behind for the next snippet.
    lua_getglobal(L, "d");
    auto* node = static_cast<DrawNode*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(node, nullptr);
    // Two outlines of four lines each; a filled rectangle (2 triangles) and
    // a dot (2 triangles); one point.
    EXPECT_EQ(node->getLineCount(), 16);
    // Four triangles of three vertices each make 12. The 16 above is eight lines of two vertices.
    EXPECT_EQ(node->getTriangleCount(), 12);
    EXPECT_EQ(node->getPointCount(), 1);
    ASSERT_EQ(run("d:clear()"), "");
    EXPECT_EQ(node->getLineCount() + node->getTriangleCount() + node->getPointCount(), 0);

    // The two forms of each shape with two forms; the same curve twice.
    ASSERT_EQ(run("d:drawCircle({x = 0, y = 0}, 5, 0, 8, false, white)\n"
                  "d:drawCircle({x = 0, y = 0}, 5, 0, 8, true, 2, 1, white)\n"
                  "d:drawSolidCircle({x = 0, y = 0}, 5, 0, 8, white)\n"
                  "d:drawSolidCircle({x = 0, y = 0}, 5, 0, 8, 1, 2, white)"),
              "");
    // The circles are only required to add something; their exact vertex counts are not fixed by
    // this test.
    EXPECT_GT(node->getLineCount(), 0);
    EXPECT_GT(node->getTriangleCount(), 0);
    // Clearing first removes the circle lines, so the count below belongs to the curve alone: 6
    // segments of two vertices are 12.
    ASSERT_EQ(run("d:clear() d:drawQuadBezier({x = 0, y = 0}, {x = 5, y = 9}, {x = 10, y = 0}, 6, white)"), "");
    EXPECT_EQ(node->getLineCount(), 12);

    // Functions with several forms answer with a count text even when only a type is wrong, as in
    // the second drawRect case with 3 against 3. Functions with a single matching form say
    // "invalid arguments". drawCircle takes six or eight arguments here, so five is refused and 8
    // is named. The last text ends in a newline and then a space, so no helper fits.
    const std::pair<const char*, std::string> cases[] = {
        {"d:drawRect({x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 2}, white)", member("cc.DrawNode:drawRect", 4, 3)},
        {"d:drawRect({x = 0, y = 0}, {x = 1, y = 1}, 5)", member("cc.DrawNode:drawRect", 3, 3)},
        {"d:drawCircle({x = 0, y = 0}, 5, 0, 8, white)", member("cc.DrawNode:drawCircle", 5, 8)},
        {"d:drawSolidCircle({x = 0, y = 0}, 5, 0, 8, 1, white)", member("cc.DrawNode:drawSolidCircle", 6, 7)},
        {"d:drawLine({x = 0, y = 0}, 5, white)", "invalid arguments in function 'lua_cairn_DrawNode_drawLine'"},
        {"d:onDraw({1, 2, 3}, 0)", "invalid arguments in function 'lua_cairn_DrawNode_onDraw'"},
        {"cc.DrawNode:create({})", "invalid arguments in function 'lua_cairn_DrawNode_create'"},
        {"cc.DrawNode:create(1, 2)",
         "cc.DrawNode:create has wrong number of arguments: 2, was expecting 0\n "},
    };
    // The Lua snippet is printed on failure, because all cases share this one line.
    for (const auto& c : cases) EXPECT_EQ(run(c.first), c.second) << c.first;
}

TEST_F(LayerBindingsTest, RenderTexturesAndTheirSaveForms) {
    // The script takes a reference of its own so that rt outlives the frames run further down. The
    // release at the end of the test gives it back.
    ASSERT_EQ(run("rt = cc.RenderTexture:create(8, 8) rt:retain()"), "");
    EXPECT_EQ(eval("", "tolua.type(rt:getSprite()) .. tolua.type(cc.RenderTexture:create(8, 8, 2))"),
              "cc.Spritecc.RenderTexture");
    EXPECT_EQ(run("cc.RenderTexture:create(64)"), overload("cc.RenderTexture:create", 1, 2));
    // The text is r 1, g 0, b 0.5 and a 1 without separators.
    EXPECT_EQ(eval("rt:setClearColor({r = 1, g = 0, b = 0.5, a = 1})",
                   "rt:getClearColor().r .. rt:getClearColor().g .. rt:getClearColor().b .. rt:getClearColor().a"),
              "100.51");
    EXPECT_EQ(eval("rt:setClearDepth(0.5) rt:setClearStencil(3) rt:setClearFlags(16384) rt:setAutoDraw(true)",
                   "rt:getClearDepth() .. rt:getClearStencil() .. rt:getClearFlags() .. tostring(rt:isAutoDraw())"),
              "0.5316384true");
    // Each begin is closed by endToLua, both after a clear and after a plain begin.
    ASSERT_EQ(run("rt:beginWithClear(0, 0, 0, 1) rt:endToLua() rt:begin() rt:endToLua()"), "");
    EXPECT_EQ(run("rt:beginWithClear(0, 0, 0)"), member("cc.RenderTexture:beginWithClear", 3, 6));
    // `end` is a reserved word in Lua, so the key needs brackets. The class offers endToLua and
    // nothing under the plain name.
    EXPECT_EQ(eval("", "rt['end']"), "nil");

    // The script owns the image it is given.
    EXPECT_EQ(eval("img = rt:newImage()", "img:getWidth() .. tolua.type(img) .. img:getReferenceCount()"),
              "8cc.Image1");
    // The reference count of 1 checked above means this drops the last reference, so img must not
    // be used afterwards.
    ASSERT_EQ(run("img:release()"), "");
    // The form with a flag hands over ownership as well, so its result has to be released too.
    ASSERT_EQ(run("rt:newImage(false):release()"), "");
    EXPECT_EQ(run("rt:newImage({})"), "invalid arguments in function 'lua_cairn_RenderTexture_newImage'");
    EXPECT_EQ(run("rt:newImage(true, 1)"), member("cc.RenderTexture:newImage", 2, 0));

    // The forms by count: a number second is an explicit format (the engine
    // writes by the name's extension either way), a boolean the alpha
    // choice; a function is never called.
    ASSERT_EQ(run("called = false\n"
                  "ok = rt:saveToFile('lbt_a.png') and rt:saveToFile('lbt_b.png', 0) and "
                  "rt:saveToFile('lbt_c.png', false) and rt:saveToFile('lbt_d.png', 0, false) and "
                  "rt:saveToFile('lbt_e.png', true, function() called = true end) and "
                  "rt:saveToFile('lbt_f.png', 1, true, function() called = true end)"),
              "");
    // The `and` chain stops at the first save that does not return true, so this one value covers
    // all six calls.
    EXPECT_EQ(eval("", "ok"), "true");
    // Two frames pass before the checks, so that writes or callbacks put off to a frame have had
    // their chance to run.
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(eval("", "called"), "false");
    const std::string base = FileUtils::getInstance()->getWritablePath();
    // Files c and d asked for no alpha and must come out as RGB; the others keep it. The numbers 0
    // and 1 in b and f both give a PNG.
    const std::pair<const char*, const char*> files[] = {
        {"lbt_a.png", "png-rgba"}, {"lbt_b.png", "png-rgba"}, {"lbt_c.png", "png-rgb"},
        {"lbt_d.png", "png-rgb"},     {"lbt_e.png", "png-rgba"}, {"lbt_f.png", "png-rgba"},
    };
    for (const auto& f : files) {
        // EXPECT rather than ASSERT, so a mismatch does not leave the loop and the remaining files
        // are still removed.
        EXPECT_EQ(layerBindingsFileKind(base + f.first), f.second) << f.first;
        std::remove((base + f.first).c_str());
    }
    EXPECT_EQ(run("rt:saveToFile()"), member("cc.RenderTexture:saveToFile", 0, 1));
    // A table is neither a format number nor an alpha flag, so no form with two arguments matches.
    EXPECT_EQ(run("rt:saveToFile('x.png', {})"), member("cc.RenderTexture:saveToFile", 2, 1));
    ASSERT_EQ(run("rt:release()"), "");
}

TEST_F(LayerBindingsTest, ParallaxChildrenTakeRatiosAndOffsets) {
    ASSERT_EQ(run("p = cc.ParallaxNode:create() c = cc.Node:create()\n"
                  "p:addChild(c, 1, {x = 0.5, y = 0}, {x = 10, y = 20})"),
              "");
    // Concatenation binds tighter than `==` and `and`, so the position appears only if the parent
    // is right. The parent has not been moved, which leaves just the offset, 10,20.
    EXPECT_EQ(eval("", "c:getParent() == p and c:getPositionX() .. ',' .. c:getPositionY()"), "10,20");
    // The shorter addChild form is refused here: a parallax child needs its ratio and offset, four
    // arguments in all.
    EXPECT_EQ(run("p:addChild(cc.Node:create(), 1)"), member("cc.ParallaxNode:addChild", 2, 4));
    EXPECT_EQ(eval("p:removeAllChildrenWithCleanup(true)", "p:getChildrenCount()"), "0");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
