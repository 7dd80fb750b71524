#include "scripting/lua-bindings/manual/lua_game_globals.h"

#include <cstdlib>
#include <memory>

#include "base/Data.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/GameGlobalsNatives.h"
#include "scripting/lua-bindings/manual/SeedRandom.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {

namespace {
std::unique_ptr<GameGlobalsNatives>& gameGlobalsNativesSlot() {
    static std::unique_ptr<GameGlobalsNatives> slot;
    return slot;
}
}  // namespace

GameGlobalsNatives* GameGlobalsNatives::get() {
    auto& slot = gameGlobalsNativesSlot();
    if (!slot) slot.reset(new GameGlobalsNatives());
    return slot.get();
}

void GameGlobalsNatives::set(GameGlobalsNatives* natives) { gameGlobalsNativesSlot().reset(natives); }

}  // namespace cairn

using cairn::GameGlobalsNatives;

namespace {

SeedRandom* gameGlobalsGenerator(lua_Integer type) { return SeedRandom::getInstance(type == 1 ? 1 : 2); }

void gameGlobalsPushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

int gameGlobals_gameSeedRandom(lua_State* L) {
    lua_Integer type = luaL_checkinteger(L, 1);
    lua_Integer seed = luaL_checkinteger(L, 2);
    SeedRandom* generator = gameGlobalsGenerator(type);
    // Wider integers pass their low 32 bits.
    if (generator) generator->seed(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(seed))));
    return 0;
}

int gameGlobals_gameRandom(lua_State* L) {
    lua_Integer type = luaL_checkinteger(L, 1);
    lua_Integer a = luaL_checkinteger(L, 2);
    lua_Integer b = luaL_checkinteger(L, 3);
    SeedRandom* generator = gameGlobalsGenerator(type);
    int value = generator ? generator->random(static_cast<int>(a), static_cast<int>(b)) : static_cast<int>(a);
    lua_pushnumber(L, value);
    return 1;
}

int gameGlobals_bsReadFile(lua_State* L) {
    int last = lua_gettop(L) > 0 ? lua_gettop(L) : 1;
    size_t len = 0;
    const char* path = luaL_checklstring(L, last, &len);
    cairn::Data data = cairn::FileUtils::getInstance()->getDataFromFile(std::string(path, len));
    if (data.isNull())
        lua_pushlstring(L, "", 0);
    else
        lua_pushlstring(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    return 1;
}

int gameGlobals_LC_download_newversion(lua_State* L) {
    luaL_checklstring(L, 1, nullptr);
    size_t len = 0;
    const char* url = luaL_checklstring(L, 2, &len);
    GameGlobalsNatives::get()->openDownloadUrl(std::string(url, len));
    return 0;
}

int gameGlobals_getMachineCode(lua_State* L) {
    gameGlobalsPushString(L, GameGlobalsNatives::get()->getMachineCode());
    return 1;
}

int gameGlobals_GetBatteryLevel(lua_State* L) {
    lua_pushnumber(L, GameGlobalsNatives::get()->getBatteryLevel());
    return 1;
}

int gameGlobals_GetSignalLevel(lua_State* L) {
    lua_pushnumber(L, GameGlobalsNatives::get()->getSignalLevel());
    return 1;
}

int gameGlobals_IsNetworkAvailable(lua_State* L) {
    lua_pushnumber(L, GameGlobalsNatives::get()->isNetworkAvailable());
    return 1;
}

int gameGlobals_ExitGame(lua_State*) {
    std::exit(0);
    return 0;
}

int gameGlobals_Vibrate(lua_State*) {
    GameGlobalsNatives::get()->vibrate();
    return 0;
}

int gameGlobals_getPhoneName(lua_State* L) {
    gameGlobalsPushString(L, GameGlobalsNatives::get()->getPhoneName());
    return 1;
}

int gameGlobals_getCurrentLanguage(lua_State* L) {
    gameGlobalsPushString(L, GameGlobalsNatives::get()->getCurrentLanguage());
    return 1;
}

int gameGlobals_getBuglyId(lua_State* L) {
    gameGlobalsPushString(L, GameGlobalsNatives::get()->getBuglyId());
    return 1;
}

int gameGlobals_getTdId(lua_State* L) {
    gameGlobalsPushString(L, GameGlobalsNatives::get()->getTdId());
    return 1;
}

int gameGlobals_getTdChannel(lua_State* L) {
    gameGlobalsPushString(L, GameGlobalsNatives::get()->getTdChannel());
    return 1;
}

int gameGlobals_getBundleID(lua_State* L) {
    gameGlobalsPushString(L, GameGlobalsNatives::get()->getBundleID());
    return 1;
}

// The analytics SDK's Lua interface accepts its arguments and does nothing.
int gameGlobals_noop(lua_State*) { return 0; }

int gameGlobals_getDeviceId(lua_State* L) { return lua_gettop(L) == 1 ? 1 : 0; }

struct GameGlobalsStubFunction {
    const char* name;
    lua_CFunction func;
};

int gameGlobalsRegisterStub(lua_State* L, const char* className, const GameGlobalsStubFunction* functions,
                            size_t count) {
    tolua_open(L);
    tolua_usertype(L, className);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, className, className, "", nullptr);
    tolua_beginmodule(L, className);
    for (size_t i = 0; i < count; ++i) tolua_function(L, functions[i].name, functions[i].func);
    tolua_endmodule(L);
    tolua_endmodule(L);
    g_typeCast[className] = className;
    return 1;
}

}  // namespace

int register_game_lua_globals(lua_State* L) {
    const GameGlobalsStubFunction globals[] = {
        {"gameSeedRandom", gameGlobals_gameSeedRandom},
        {"gameRandom", gameGlobals_gameRandom},
        {"bsReadFile", gameGlobals_bsReadFile},
        {"LC_download_newversion", gameGlobals_LC_download_newversion},
        {"getMachineCode", gameGlobals_getMachineCode},
        {"GetBatteryLevel", gameGlobals_GetBatteryLevel},
        {"GetSignalLevel", gameGlobals_GetSignalLevel},
        {"IsNetworkAvailable", gameGlobals_IsNetworkAvailable},
        {"ExitGame", gameGlobals_ExitGame},
        {"Vibrate", gameGlobals_Vibrate},
        {"getPhoneName", gameGlobals_getPhoneName},
        {"getCurrentLanguage", gameGlobals_getCurrentLanguage},
        {"getBuglyId", gameGlobals_getBuglyId},
        {"getTdId", gameGlobals_getTdId},
        {"getTdChannel", gameGlobals_getTdChannel},
        {"getBundleID", gameGlobals_getBundleID},
    };
    for (const auto& g : globals) {
        lua_pushcfunction(L, g.func);
        lua_setglobal(L, g.name);
    }
    return 0;
}

int register_talkingdata_ga_stub(lua_State* L) {
    const GameGlobalsStubFunction functions[] = {
        {"setVerboseLogEnabled", gameGlobals_noop},  {"onKill", gameGlobals_noop},
        {"setVerboseLogDisabled", gameGlobals_noop}, {"onStart", gameGlobals_noop},
        {"getDeviceId", gameGlobals_getDeviceId},    {"onEvent", gameGlobals_noop},
        {"setLocation", gameGlobals_noop},
    };
    return gameGlobalsRegisterStub(L, "TalkingDataGA", functions, sizeof(functions) / sizeof(functions[0]));
}

int register_tdga_item_stub(lua_State* L) {
    const GameGlobalsStubFunction functions[] = {
        {"onPurchase", gameGlobals_noop},
        {"onUse", gameGlobals_noop},
    };
    return gameGlobalsRegisterStub(L, "TDGAItem", functions, sizeof(functions) / sizeof(functions[0]));
}

int register_tdga_virtual_currency_stub(lua_State* L) {
    const GameGlobalsStubFunction functions[] = {
        {"onChargeRequest", gameGlobals_noop},
        {"onReward", gameGlobals_noop},
        {"onChargeSuccess", gameGlobals_noop},
    };
    return gameGlobalsRegisterStub(L, "TDGAVirtualCurrency", functions, sizeof(functions) / sizeof(functions[0]));
}
