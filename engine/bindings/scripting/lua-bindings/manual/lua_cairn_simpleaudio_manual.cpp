// The simple audio engine's module opener and its destroyInstance, which
// empties the userdata scripts hold of the ended instance (as
// cc.FileUtils:destroyInstance does), so a call through a value kept from
// before raises instead of reaching freed memory.
#include "audio/simple/SimpleAudioEngine.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"

int register_all_cairn_simpleaudio(lua_State* L);

int lua_cairn_simpleaudio_SimpleAudioEngine_end(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Static, "cc.SimpleAudioEngine:end", argc, 0);
    using Front = cairn::SimpleAudio::SimpleAudioEngine;
    // The instance as it is, without making one for the sake of the end.
    Front* old = Front::existingInstance();
    Front::end();
    if (old) cairn::manual::emptyPlainUserdata(L, old, "cc.SimpleAudioEngine");
    lua_settop(L, 1);
    return 1;
}

int register_simpleaudio_module(lua_State* L) {
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) register_all_cairn_simpleaudio(L);
    lua_pop(L, 1);
    return 1;
}
