// Tile maps from Lua: the parsed records of "cc", the classic layer and
// map with the hand-written GID functions, the atlas, and "ccexp"'s fast
// map and layer; the scripts are in tests/bindings/lua-bindings/tilemaps.lua.
#include <string>

#include "LuaScenario.h"
#include "BindingsTestSupport.h"
#include "TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class TileMapBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        run("dir = '" + test::fixturePath("tilemaps") + "/'");
    }
};

CAIRN_LUA_SCENARIOS(TileMapBindingsTest, "lua-bindings/tilemaps.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
