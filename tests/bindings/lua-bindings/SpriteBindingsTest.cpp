// Sprites, frames, sheets, animations, batches and polygon outlines built
// from Lua and read back: rectangles, flips, textures, batch children, and
// the documented texts of the wrong forms. The scripts are in
// tests/bindings/lua-bindings/sprites.lua.
#include <string>
#include <utility>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "scene2d/Sprite.h"
#include "scene2d/SpriteFrameCache.h"
#include "TestSupport.h"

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
        run("dir = '" + dir.path() + "'\ncache = cc.SpriteFrameCache:getInstance()");
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        BindingsTest::TearDown();
    }
    test::TempDir dir;
};

CAIRN_LUA_SCENARIOS(SpriteBindingsTest, "lua-bindings/sprites.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
