// Hand-written body that the texture-cache table names: loading a texture
// on the cache's loader thread with a Lua function called once it is ready.
#include <string>

#include "core/ScriptSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

// cc.TextureCache:addImageAsync(path, function). The function gets the
// texture (nil when decoding failed) and is released after that one call.
int lua_cairn_TextureCache_addImageAsync(lua_State* L) {
    cairn::TextureCache* cobj =
        cairn::bindings::self<cairn::TextureCache>(L, "cc.TextureCache", "lua_cairn_TextureCache_addImageAsync");
    int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::NamedFunctionOf,
                                           "cc.TextureCache:addImageAsync", argc, 2, "TextureCache");
    // A path that is neither a string nor a number reads as the empty path,
    // which names no file: the cache then never calls back.
    std::string path;
    if (lua_isstring(L, 2)) {
        size_t len = 0;
        const char* s = lua_tolstring(L, 2, &len);
        path.assign(s, len);
    }
    int handler = toluafix_ref_function(L, 3, 0);
    // The call goes through the engine's own stack (the main Lua thread),
    // also when the request came from a coroutine.
    auto* engine = dynamic_cast<cairn::LuaEngine*>(cairn::ScriptEngineManager::getInstance()->getScriptEngine());
    lua_State* mainState = engine ? engine->getLuaStack()->getLuaState() : nullptr;
    cobj->addImageAsync(path, [mainState, handler](cairn::Texture2D* texture) {
        if (handler == 0) return;
        // The loader may call back after the engine it was asked from is gone.
        auto* now = dynamic_cast<cairn::LuaEngine*>(cairn::ScriptEngineManager::getInstance()->getScriptEngine());
        if (!now || now->getLuaStack()->getLuaState() != mainState) return;
        cairn::LuaStack* stack = now->getLuaStack();
        cairn::bindings::pushObject(mainState, "cc.Texture2D", texture);
        stack->executeFunctionByHandler(handler, 1);
        now->removeScriptHandler(handler);
    });
    return 0;
}
