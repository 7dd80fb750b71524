// The network module as the launch opens it: the order of the optional
// modules. LuaSocket, built in and talking to a loopback echo server:
// tests/bindings/network/network_module.lua.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "LuaNetworkTestSupport.h"
#include "LuaScenario.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace nettest {
namespace {

class NetworkModuleScriptTest : public LuaNetworkTest {
protected:
    void SetUp() override {
        LuaNetworkTest::SetUp();
        // Nothing may come from the file system.
        run("package.path = '' package.cpath = ''");
        test::setLuaFunction(L, "open_modules", [](lua_State* state) {
            lua_module_register(state);
            return 0;
        });
        // Started by the one case that talks to it.
        test::setLuaFunction(L, "echo_port", [this](lua_State* state) {
            if (!echo) echo = std::make_unique<test::LoopbackEchoServer>();
            lua_pushinteger(state, echo->port());
            return 1;
        });
    }

    std::unique_ptr<test::LoopbackEchoServer> echo;
};

CAIRN_LUA_SCENARIOS(NetworkModuleScriptTest, "network/network_module.lua");

TEST_F(NetworkModuleScriptTest, OptionalModulesOpenInTheirOrder) {
    int count = 0;
    const LuaModuleOpener* openers = luaModuleOpeners(&count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(openers[i].name);
    const std::vector<std::string> expected{
        "register_simpleaudio_module", "register_network_module", "register_scenebuilder_module",
        "register_studio_module",      "register_ui_module",      "register_extension_module",
        "register_spine_module",       "register_cairn3d_module", "register_audioengine_module",
        "register_physics3d_module",   "register_navmesh_module"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(lua_module_register(L), 1);
}

}  // namespace
}  // namespace nettest
}  // namespace cairn
