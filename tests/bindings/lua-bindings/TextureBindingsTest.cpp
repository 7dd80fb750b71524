// Images and the texture cache from Lua: decoding and saving images, loading
// textures by path and from images, keys, and loading on the cache's
// loader thread with a Lua function called back on the main thread. The
// scripts are in tests/bindings/lua-bindings/textures.lua.
#include <chrono>
#include <string>
#include <thread>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "renderer/TextureCache.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

test::Pixels textureBindingsImage(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    test::Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        for (uint8_t c : {r, g, b, uint8_t{255}}) p.rgba.push_back(c);
    }
    return p;
}

class TextureBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        ASSERT_TRUE(test::writePng(dir.file("red.png"), textureBindingsImage(4, 2, 255, 0, 0)));
        ASSERT_TRUE(test::writePng(dir.file("green.png"), textureBindingsImage(2, 2, 0, 255, 0)));
        run("dir = '" + dir.path() + "'\ntc = cc.Director:getInstance():getTextureCache()");
        test::setLuaFunction(L, "writePng", [](lua_State* S) {
            auto channel = [S](int i) { return static_cast<uint8_t>(luaL_checkinteger(S, i)); };
            const bool ok =
                test::writePng(luaL_checkstring(S, 1), textureBindingsImage(static_cast<int>(luaL_checkinteger(S, 2)),
                                                                            static_cast<int>(luaL_checkinteger(S, 3)),
                                                                            channel(4), channel(5), channel(6)));
            lua_pushboolean(S, ok);
            return 1;
        });
        test::setLuaFunction(L, "sleepMs", [](lua_State* S) {
            std::this_thread::sleep_for(std::chrono::milliseconds(luaL_checkinteger(S, 1)));
            return 0;
        });
    }
    void TearDown() override {
        // The suffix is the whole process's.
        TextureCache::setETC1AlphaFileSuffix("@alpha");
        BindingsTest::TearDown();
    }
    test::TempDir dir;
};

CAIRN_LUA_SCENARIOS(TextureBindingsTest, "lua-bindings/textures.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
