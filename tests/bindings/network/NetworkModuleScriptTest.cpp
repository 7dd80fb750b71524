// The network module as the launch opens it: a LuaSocket client on a
// loopback echo server and the order of the optional modules. LuaSocket
// loaded from what is built in: tests/bindings/network/network_module.lua.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoopbackHttpServer.h"
#include "LuaScenario.h"
#include "LuaNetworkTestSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

namespace cairn {
namespace nettest {
namespace {

class NetworkModuleScriptTest : public LuaNetworkTest {
protected:
    void SetUp() override {
        LuaNetworkTest::SetUp();
        // Nothing may come from the file system.
        ASSERT_EQ(run("package.path = '' package.cpath = ''"), "");
        test::setLuaFunction(L, "open_modules", [](lua_State* state) {
            lua_module_register(state);
            return 0;
        });
    }
};

CAIRN_LUA_SCENARIOS(NetworkModuleScriptTest, "network/network_module.lua");

TEST_F(NetworkModuleScriptTest, ALuaSocketClientTalksToALoopbackServer) {
    test::LoopbackEchoServer echo;
    ASSERT_GT(echo.port(), 0);
    lua_module_register(L);
    EXPECT_EQ(eval("local socket = require 'socket'\n"
                   "local c = assert(socket.tcp())\n"
                   "c:settimeout(5)\n"
                   "assert(c:connect('127.0.0.1', " +
                       std::to_string(echo.port()) +
                       "))\n"
                       "assert(c:send('ping\\nsecond line\\n'))\n"
                       "got = assert(c:receive('*l')) .. '+' .. assert(c:receive('*l'))\n"
                       "c:close()",
                   "got"),
              "ping+second line");
}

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
