// Tile maps from Lua: the parsed records of "cc", the classic layer and
// map with the hand-written GID functions, the atlas, and "ccexp"'s fast
// map and layer; the scripts are in tests/lua/bindings/tilemaps.lua.
#include <string>

#include "LuaScenario.h"
#include "bindings/BindingsTestSupport.h"
#include "support/TestSupport.h"

namespace cairn {
namespace bindingstest {
namespace {

class TileMapBindingsTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        ASSERT_EQ(run("dir = '" + test::fixturePath("tilemaps") + "/'"), "");
    }
};

CAIRN_LUA_SCENARIOS(TileMapBindingsTest, "bindings/tilemaps.lua");

}  // namespace
}  // namespace bindingstest
}  // namespace cairn
