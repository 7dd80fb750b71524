// Sprites, frames, sheets, animations, batches and polygon outlines built
// from Lua and read back: rectangles, flips, textures, batch children, and
// the documented texts of the wrong forms.
#include <string>
#include <utility>

#include "bindings/BindingsTestSupport.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

test::Pixels spriteBindingsImage(int w, int h) {
    test::Pixels p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // An opaque disc on a transparent square, for the outline tracer.
            const int dx = 2 * x - w, dy = 2 * y - h;
            const uint8_t a = dx * dx + dy * dy < w * w / 2 ? 255 : 0;
            p.rgba.insert(p.rgba.end(), {200, 40, 40, a});
        }
    return p;
}

// A two-frame sheet in the property-list format the frame cache reads.
const char* const kSpriteBindingsSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
<key>a.png</key><dict><key>frame</key><string>{{0,0},{16,16}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{16,16}}</string><key>sourceSize</key><string>{16,16}</string></dict>
<key>b.png</key><dict><key>frame</key><string>{{16,0},{8,16}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{16,8}}</string><key>sourceSize</key><string>{16,8}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>
)";

std::string member(const char* name, int argc, int expected) {
    return std::string(name) + " has wrong number of arguments: " + std::to_string(argc) + ", was expecting " +
           std::to_string(expected) + " \n";
}

class SpriteBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        ASSERT_TRUE(test::writePng(dir.file("disc.png"), spriteBindingsImage(32, 32)));
        ASSERT_TRUE(test::writePng(dir.file("sheet.png"), spriteBindingsImage(32, 16)));
        ASSERT_TRUE(dir.write("sheet.plist", kSpriteBindingsSheet));
        ASSERT_EQ(run("dir = '" + dir.path() + "'\ncache = cc.SpriteFrameCache:getInstance()"), "");
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        BindingsTest::TearDown();
    }
    test::TempDir dir;
};

TEST_F(SpriteBindingsTest, SpritesFromFilesTexturesAndRects) {
    ASSERT_EQ(run("s = cc.Sprite:create(dir .. 'disc.png')"), "");
    EXPECT_EQ(eval("local r = s:getTextureRect()", "r.x .. ',' .. r.y .. ',' .. r.width .. ',' .. r.height"),
              "0,0,32,32");
    EXPECT_EQ(eval("", "s:getTexture() == cc.Director:getInstance():getTextureCache():addImage(dir .. 'disc.png')"),
              "true");
    EXPECT_EQ(eval("", "tolua.type(cc.Sprite:create())"), "cc.Sprite");
    EXPECT_EQ(eval("local p = cc.Sprite:create(dir .. 'disc.png', {x = 8, y = 4, width = 10, height = 12})",
                   "p:getContentSize().width .. 'x' .. p:getContentSize().height"),
              "10x12");
    EXPECT_EQ(eval("", "cc.Sprite:create(dir .. 'missing.png')"), "nil");

    // Setters return the sprite, so calls chain.
    EXPECT_EQ(eval("", "s:setFlippedX(true):setFlippedY(false) == s"), "true");
    EXPECT_EQ(eval("", "tostring(s:isFlippedX()) .. tostring(s:isFlippedY())"), "truefalse");
    EXPECT_EQ(eval("s:setAtlasIndex(5)", "s:getAtlasIndex()"), "5");
    EXPECT_EQ(eval("s:setTextureAtlas(nil)", "s:getTextureAtlas()"), "nil");
    EXPECT_EQ(eval("s:setTextureRect({x = 1, y = 2, width = 3, height = 4}, true, {width = 4, height = 3})",
                   "tostring(s:isTextureRectRotated()) .. s:getTextureRect().width"),
              "true3");

    // Textures: an unrotated and a rotated sprite of one rectangle.
    ASSERT_EQ(run("t = s:getTexture()\nr = {x = 0, y = 0, width = 8, height = 16}\n"
                  "a = cc.Sprite:createWithTexture(t, r) b = cc.Sprite:createWithTexture(t, r, true)"),
              "");
    EXPECT_EQ(eval("", "tostring(a:isTextureRectRotated()) .. tostring(b:isTextureRectRotated())"), "falsetrue");
    EXPECT_EQ(eval("s:setTexture(nil)", "s:getTexture() ~= t"), "true");
    EXPECT_EQ(eval("s:setTexture(dir .. 'disc.png')", "s:getTexture() == t"), "true");

    const std::pair<const char*, std::string> cases[] = {
        {"s:setTextureRect({x = 0, y = 0, width = 1, height = 1}, true)", member("cc.Sprite:setTextureRect", 2, 1)},
        {"s:setTextureRect({x = 0, y = 0, width = 1, height = 1}, true, 5)", member("cc.Sprite:setTextureRect", 3, 1)},
        {"s:initWithTexture(cc.Node:create())", member("cc.Sprite:initWithTexture", 1, 3)},
        {"cc.Sprite:createWithTexture(cc.Node:create())",
         "cc.Sprite:createWithTexture has wrong number of arguments: 1, was expecting 1"},
        {"cc.Sprite:create({})", "cc.Sprite:create has wrong number of arguments: 1, was expecting 2"},
        {"cc.Sprite:create(1, 2, 3)", "cc.Sprite:create has wrong number of arguments: 3, was expecting 2"},
        {"s:setDisplayFrameWithAnimationName('walk', {})",
         "invalid arguments in function 'lua_cairn_Sprite_setDisplayFrameWithAnimationName'"},
        {"cc.Sprite:createWithSpriteFrameName()",
         "cc.Sprite:createWithSpriteFrameName has wrong number of arguments: 0, was expecting 1\n "},
        {"s:initWithPolygon(5)", "invalid arguments in function 'lua_cairn_Sprite_initWithPolygon'"},
        {"s:setPolygonInfo()", member("cc.Sprite:setPolygonInfo", 0, 1)},
        {"cc.Sprite.setFlippedX(cc.Node:create(), true)", ""},
    };
    for (const auto& c : cases) {
        std::string got = run(c.first);
        if (c.second.empty())
            EXPECT_NE(got, "") << c.first;
        else
            EXPECT_EQ(got, c.second) << c.first;
    }
}

TEST_F(SpriteBindingsTest, BlendFunctionsAsTwoNumbersOrATable) {
    ASSERT_EQ(run("s = cc.Sprite:create(dir .. 'disc.png')"), "");
    EXPECT_EQ(eval("", "select('#', s:setBlendFunc(1, 771))"), "0");
    EXPECT_EQ(eval("", "s:getBlendFunc().src .. ',' .. s:getBlendFunc().dst"), "1,771");
    EXPECT_EQ(eval("", "s:setBlendFunc({src = 770, dst = 1}) == s"), "true");
    EXPECT_EQ(eval("", "s:getBlendFunc().src .. ',' .. s:getBlendFunc().dst"), "770,1");
    // A source that is no number changes nothing and raises nothing.
    EXPECT_EQ(eval("s:setBlendFunc({}, 5) s:setBlendFunc('x', 5)", "s:getBlendFunc().src"), "770");
    EXPECT_EQ(run("s:setBlendFunc()"), member("cc.Sprite:setBlendFunc", 0, 1));
    EXPECT_EQ(run("s:setBlendFunc(5)"), "invalid arguments in function 'lua_cairn_Sprite_setBlendFunc'");
    // The same pair on the other classes that take one.
    EXPECT_EQ(eval("local objs = {cc.SpriteBatchNode:create(dir .. 'disc.png'), cc.LayerColor:create(), "
                   "cc.DrawNode:create(), cc.AtlasNode:create(dir .. 'disc.png', 8, 8, 4)}\n"
                   "out = '' for _, o in ipairs(objs) do o:setBlendFunc(1, 0) out = out .. o:getBlendFunc().dst end",
                   "out"),
              "0000");
}

TEST_F(SpriteBindingsTest, SheetsFramesAndAnimations) {
    ASSERT_EQ(run("cache:addSpriteFrames(dir .. 'sheet.plist')"), "");
    EXPECT_EQ(eval("", "cache:isSpriteFramesWithFileLoaded(dir .. 'sheet.plist')"), "true");
    EXPECT_EQ(eval("", "cache:getSpriteFrame('missing.png')"), "nil");
    ASSERT_EQ(run("fa = cache:getSpriteFrame('a.png') fb = cache:getSpriteFrame('b.png')"), "");
    EXPECT_EQ(eval("local r = fb:getRect()", "r.x .. ',' .. r.width .. ',' .. r.height .. tostring(fb:isRotated())"),
              "16,8,16true");
    EXPECT_EQ(eval("local o = fb:getOriginalSize()", "o.width .. 'x' .. o.height"), "16x8");

    // A sprite shows a frame, by object or by name.
    ASSERT_EQ(run("s = cc.Sprite:createWithSpriteFrameName('a.png')"), "");
    EXPECT_EQ(eval("", "s:getSpriteFrame():getRect().width .. tostring(s:isFrameDisplayed(fa))"), "16true");
    EXPECT_EQ(
        eval("s:setSpriteFrame('b.png')", "tostring(s:isFrameDisplayed(fb)) .. tostring(s:isTextureRectRotated())"),
        "truetrue");
    EXPECT_EQ(eval("s:setSpriteFrame(fa)", "s:isFrameDisplayed(fa)"), "true");
    EXPECT_EQ(eval("", "cc.Sprite:createWithSpriteFrameName('missing.png')"), "nil");

    // Frames of our own.
    ASSERT_EQ(run("f = cc.SpriteFrame:create(dir .. 'disc.png', {x = 2, y = 2, width = 8, height = 8})"), "");
    EXPECT_EQ(eval("", "f:getRect().width .. ' ' .. tostring(f:getTexture() ~= nil)"), "8 true");
    EXPECT_EQ(run("cc.SpriteFrame:create(dir .. 'disc.png')"),
              "cc.SpriteFrame:create has wrong number of arguments: 1, was expecting 2");
    EXPECT_EQ(eval("cache:addSpriteFrame(f, 'mine')", "cache:getSpriteFrame('mine') == f"), "true");

    // Animations of the sheet's frames.
    ASSERT_EQ(run("anim = cc.Animation:createWithSpriteFrames({fa, fb}, 0.5)"), "");
    EXPECT_EQ(eval("", "#anim:getFrames() .. ' ' .. anim:getDuration() .. ' ' .. anim:getLoops()"), "2 1 1");
    EXPECT_EQ(eval("", "anim:getFrames()[2]:getSpriteFrame() == fb"), "true");
    EXPECT_EQ(
        eval("local fr = cc.AnimationFrame:create(fa, 3, {tag = 'x'})", "fr:getDelayUnits() .. fr:getUserInfo().tag"),
        "3x");
    EXPECT_EQ(eval("local a2 = cc.Animation:create({cc.AnimationFrame:create(fa, 2, {})}, 0.25)",
                   "a2:getDuration() .. ' ' .. a2:getLoops()"),
              "0.5 1");
    // An element of another class refuses the array; other values are skipped.
    EXPECT_EQ(run("cc.Animation:createWithSpriteFrames({fa, cc.Node:create()})"),
              "invalid arguments in function 'lua_cairn_Animation_createWithSpriteFrames'");
    EXPECT_EQ(eval("", "#cc.Animation:createWithSpriteFrames({fa, 5, fb}):getFrames()"), "2");
    EXPECT_EQ(eval("cc.AnimationCache:getInstance():addAnimation(anim, 'walk')",
                   "cc.AnimationCache:getInstance():getAnimation('walk') == anim"),
              "true");
    EXPECT_EQ(eval("", "cc.AnimationCache:new() ~= cc.AnimationCache:getInstance()"), "true");
    EXPECT_EQ(eval("", "cc.AnimationCache:getInstance():init()"), "true");
    EXPECT_EQ(eval("s:setDisplayFrameWithAnimationName('walk', 1)", "s:isFrameDisplayed(fb)"), "true");
}

TEST_F(SpriteBindingsTest, BatchNodesHoldTheirSprites) {
    ASSERT_EQ(run("batch = cc.SpriteBatchNode:create(dir .. 'disc.png')\n"
                  "t = batch:getTexture()\n"
                  "for i = 1, 3 do local s = cc.Sprite:createWithTexture(t) s:setTag(i) batch:addChild(s) end"),
              "");
    EXPECT_EQ(eval("", "batch:getChildrenCount() .. ' ' .. tolua.type(batch:getChildByTag(2))"), "3 cc.Sprite");
    EXPECT_EQ(eval("", "batch:getChildByTag(2):getBatchNode() == batch"), "true");
    EXPECT_EQ(eval("", "batch:getChildByTag(3):getAtlasIndex()"), "2");
    EXPECT_EQ(eval("local d = batch:getDescendants()", "#d .. tostring(d[3] == batch:getChildByTag(3))"), "3true");
    EXPECT_EQ(run("batch:getDescendants(1)"), member("cc.SpriteBatchNode:getDescendants", 1, 0));
    EXPECT_EQ(eval("", "cc.SpriteBatchNode:create(dir .. 'missing.png')"), "nil");
    EXPECT_EQ(run("cc.SpriteBatchNode:create()"),
              "cc.SpriteBatchNode:create has wrong number of arguments: 0, was expecting 1\n ");
    EXPECT_EQ(eval("batch:removeChildAtIndex(0, true)", "batch:getChildrenCount()"), "2");
    // Only nil reaches the atlas setter, and the batch draws from its atlas:
    // it keeps the one it has.
    ASSERT_EQ(run("batch:setTextureAtlas(nil) batch:addChild(cc.Sprite:createWithTexture(t))"), "");
    EXPECT_EQ(eval("", "batch:getChildrenCount() .. ' ' .. tostring(batch:getTexture() == t)"), "3 true");
    EXPECT_EQ(eval("", "batch:getTextureAtlas()"), "nil");
    director->mainLoop(1.0f / 60);
}

TEST_F(SpriteBindingsTest, PolygonOutlinesBelongToLua) {
    ASSERT_EQ(run("info = cc.AutoPolygon:generatePolygon(dir .. 'disc.png')"), "");
    EXPECT_EQ(eval("", "tolua.type(info) .. ' ' .. tostring(info:getTrianglesCount() > 2)"), "cc.PolygonInfo true");
    EXPECT_EQ(eval("", "info.rect.width .. ' ' .. info:getRect().height"), "32 32");
    ASSERT_EQ(run("p = cc.Sprite:create(info)"), "");
    EXPECT_EQ(eval("", "tolua.type(p)"), "cc.Sprite");
    EXPECT_EQ(eval("", "p:initWithPolygon(info)"), "true");

    // Fields: a table for the rectangle, a string or a number for the name.
    ASSERT_EQ(run("info.rect = {x = 1, y = 2, width = 3, height = 4} info.filename = 5"), "");
    EXPECT_EQ(eval("", "info:getRect().x .. info:getRect().height .. info:getFilename()"), "145");
    ASSERT_EQ(run("info.filename = {} info.rect = 7"), "");
    EXPECT_EQ(eval("", "info.filename .. '|' .. info.rect.width"), "|0");

    EXPECT_EQ(run("info:setQuad({})"), "invalid arguments in function 'lua_cairn_PolygonInfo_setQuad'");
    EXPECT_EQ(run("info:setQuad()"), member("cc.PolygonInfo:setQuad", 0, 1));
    EXPECT_EQ(run("cc.PolygonInfo:new(1)"), member("cc.PolygonInfo:PolygonInfo", 1, 0));
    EXPECT_EQ(run("cc.AutoPolygon:new({})"), "invalid arguments in function 'lua_cairn_AutoPolygon_constructor'");
    EXPECT_EQ(run("cc.AutoPolygon:generatePolygon()"),
              "cc.AutoPolygon:generatePolygon has wrong number of arguments: 0, was expecting 1\n ");
    EXPECT_EQ(run("cc.AutoPolygon:generatePolygon(dir, {})"), "");
    EXPECT_EQ(run("cc.AutoPolygon:generatePolygon(dir, 5)"),
              "invalid arguments in function 'lua_cairn_AutoPolygon_generatePolygon'");
    // Collected with their userdata (the sanitizer build sees a leak or a
    // double free here).
    ASSERT_EQ(run("info = nil p = nil local q = cc.PolygonInfo:new() q = nil collectgarbage()"), "");
}

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
