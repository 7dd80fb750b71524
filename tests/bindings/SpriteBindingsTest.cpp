// Sprites, frames, sheets, animations, batches and polygon outlines built
// from Lua and read back: rectangles, flips, textures, batch children, and
// the documented texts of the wrong forms. Most of the scripts are in
// tests/lua/bindings/sprites.lua.
#include <string>
#include <utility>

#include "LuaScenario.h"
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

CAIRN_LUA_SCENARIOS(SpriteBindingsTest, "bindings/sprites.lua");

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
