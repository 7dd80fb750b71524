/*
 * Reads whole files into Lua strings and passes zipped script packages on to the running Lua
 * engine.
 */
#include "script_libs/extensions/HelperFunc.h"

#include "base/Data.h"
#include "files/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

namespace cairn {

void HelperFunc::getFileDataLua(lua_State* L, const char* path) {
    Data data;
    if (path && *path) data = FileUtils::getInstance()->getDataFromFile(path);
    // Cleared only after the read: `path` may point into a Lua string that just the stack keeps
    // alive.
    lua_settop(L, 0);
    if (data.getSize() > 0)
        lua_pushlstring(L, reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    else
        lua_pushnil(L);
}

void HelperFunc::loadScriptZIP(const char* zipPath) {
    LuaEngine* engine = LuaEngine::getInstance();
    if (engine && zipPath) engine->getLuaStack()->loadChunksFromZIP(zipPath);
}

}  // namespace cairn
