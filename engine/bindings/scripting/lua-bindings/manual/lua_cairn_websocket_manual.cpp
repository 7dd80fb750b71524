// "cc.WebSocket": sockets made by scripts and owned by Lua's collector. Each
// is its own delegate and turns the client's callbacks into calls of the
// handlers scripts registered (kinds WEBSOCKET_OPEN to WEBSOCKET_ERROR).
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/MathBase.h"
#include "core/CCArray.h"
#include "core/CCString.h"
#include "core/ScriptSupport.h"
#include "network/WebSocket.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "scripting/lua-bindings/manual/LuaScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace lua_cairn_websocket_manual {

constexpr const char* kType = "cc.WebSocket";

LuaEngine* currentLuaEngine() {
    return dynamic_cast<LuaEngine*>(ScriptEngineManager::getInstance()->getScriptEngine());
}

// The handlers are registered under the pointer scripts hold: this object.
class LuaWebSocket : public network::WebSocket, public network::WebSocket::Delegate {
public:
    ~LuaWebSocket() override { ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this); }

    void onOpen(network::WebSocket* ws) override { sendCommon(ws, ScriptHandlerMgr::HandlerType::WEBSOCKET_OPEN); }
    void onClose(network::WebSocket* ws) override { sendCommon(ws, ScriptHandlerMgr::HandlerType::WEBSOCKET_CLOSE); }
    void onError(network::WebSocket* ws, const network::WebSocket::ErrorCode&) override {
        sendCommon(ws, ScriptHandlerMgr::HandlerType::WEBSOCKET_ERROR);
    }

    void onMessage(network::WebSocket* ws, const network::WebSocket::Data& data) override {
        auto* self = dynamic_cast<LuaWebSocket*>(ws);
        if (!self) return;
        const int handler =
            ScriptHandlerMgr::getInstance()->getObjectHandler(self, ScriptHandlerMgr::HandlerType::WEBSOCKET_MESSAGE);
        LuaEngine* engine = currentLuaEngine();
        LuaStack* stack = engine ? engine->getLuaStack() : nullptr;
        if (handler == 0 || !stack || !stack->getLuaState() || data.length < 0 || data.length > INT_MAX) return;
        const int length = static_cast<int>(data.length);
        if (data.isBinary) {
            if (handler < 1 || !data.bytes) return;
            // The table is made at its final size straight from the message:
            // a list of one value a byte on the way would cost some fifty
            // times the message, a whole frame's time for a large one.
            lua_State* L = stack->getLuaState();
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.bytes);
            lua_createtable(L, length, 0);
            for (int i = 0; i < length; ++i) {
                lua_pushinteger(L, bytes[i]);
                lua_rawseti(L, -2, i + 1);
            }
            stack->executeFunctionByHandler(handler, 1);
        } else {
            stack->pushString(data.bytes ? data.bytes : "", data.bytes ? length : 0);
            stack->executeFunctionByHandler(handler, 1);
        }
    }

private:
    static void sendCommon(network::WebSocket* ws, ScriptHandlerMgr::HandlerType kind) {
        auto* self = dynamic_cast<LuaWebSocket*>(ws);
        if (!self) return;
        const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(self, kind);
        LuaEngine* engine = currentLuaEngine();
        if (handler == 0 || !engine) return;
        CommonScriptData data(handler, "");
        ScriptEvent event(kCommonEvent, &data);
        engine->sendEvent(&event);
    }
};

int argumentError(lua_State* L, const char* function, tolua_Error* err) {
    const std::string text = std::string("#ferror in function '") + function + "'.";
    tolua_error(L, text.c_str(), err);
    return 0;
}

// Steps shared by the three creates: the socket is handed out whatever init
// answered, so one that cannot connect reports an error and a close.
int pushNewSocket(lua_State* L, const std::string& url, std::vector<std::string>* protocols,
                  const std::string& caFile) {
    auto* ws = new (std::nothrow) LuaWebSocket();
    if (!ws) {
        log("cc.WebSocket: no memory for a new socket");
        lua_pushnil(L);
        return 1;
    }
    if (!ws->init(*ws, url, protocols, caFile)) {
        log("cc.WebSocket: create: an empty URL; the socket reports an error and closes");
        ws->failWithoutConnection();
    }
    tolua_pushusertype(L, static_cast<void*>(ws), kType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

LuaWebSocket* toSocket(lua_State* L) { return static_cast<LuaWebSocket*>(tolua_tousertype(L, 1, nullptr)); }

int create(lua_State* L) {
    tolua_Error err;
    const int n = lua_gettop(L);
    // No predicate has failed yet, so there is no error record to report.
    if (n < 2)
        return cairn::bindings::wrongCount(L, cairn::bindings::CountText::Plain, "cc.WebSocket:create", n - 1, 1);
    if (!tolua_isusertable(L, 1, kType, 0, &err) || !tolua_isstring(L, 2, 0, &err))
        return argumentError(L, "create", &err);
    std::vector<std::string> protocols;
    std::string caFile;
    if (n == 4) {
        if (!tolua_istable(L, 3, 0, &err) || !tolua_isstring(L, 4, 0, &err)) return argumentError(L, "create", &err);
        luaval_to_std_vector_string(L, 3, &protocols);
        luaval_to_std_string(L, 4, &caFile);
    } else if (n == 3) {
        if (lua_type(L, 3) == LUA_TTABLE) {
            luaval_to_std_vector_string(L, 3, &protocols);
        } else if (lua_isstring(L, 3)) {
            luaval_to_std_string(L, 3, &caFile);
        } else {
            return luaL_error(L,
                              "The second parameter should be a table contains protocols of string type or a string "
                              "indicates ca certificate path!");
        }
    }
    std::string url;
    luaval_to_std_string(L, 2, &url);
    return pushNewSocket(L, url, &protocols, caFile);
}

int createByAProtocol(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, kType, 0, &err) || !tolua_isstring(L, 2, 0, &err) || !tolua_isstring(L, 3, 0, &err) ||
        !tolua_isnoobj(L, 4, &err))
        return argumentError(L, "createByAProtocol", &err);
    const char* url = tolua_tostring(L, 2, "");
    const char* protocol = tolua_tostring(L, 3, "");
    std::vector<std::string> protocols{protocol ? protocol : ""};
    return pushNewSocket(L, url ? url : "", &protocols, "");
}

int createByProtocolArray(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, kType, 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isusertype(L, 3, "CCArray", 0, &err) || !tolua_isnoobj(L, 4, &err))
        return argumentError(L, "createByProtocolArray", &err);
    const char* url = tolua_tostring(L, 2, "");
    std::vector<std::string> protocols;
    auto* array = static_cast<__Array*>(tolua_tousertype(L, 3, nullptr));
    if (array) {
        for (ssize_t i = 0; i < array->count(); ++i) {
            auto* name = dynamic_cast<__String*>(array->objectAtIndex(i));
            if (!name) break;
            protocols.emplace_back(name->getCString());
        }
    }
    return pushNewSocket(L, url ? url : "", &protocols, "");
}

int getReadyState(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kType, 0, &err) || !tolua_isnoobj(L, 2, &err))
        return argumentError(L, "getReadyState", &err);
    LuaWebSocket* ws = toSocket(L);
    lua_pushnumber(L, ws ? static_cast<int>(ws->getReadyState()) : -1);
    return 1;
}

int close(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kType, 0, &err) || !tolua_isnoobj(L, 2, &err)) return argumentError(L, "close", &err);
    if (LuaWebSocket* ws = toSocket(L)) ws->closeAsync();
    return 0;
}

int sendString(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kType, 0, &err) || !tolua_isstring(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err))
        return argumentError(L, "sendString", &err);
    LuaWebSocket* ws = toSocket(L);
    size_t size = 0;
    const char* bytes = lua_tolstring(L, 2, &size);
    if (!ws || !bytes) return 0;
    // A zero byte inside the string makes it binary: a text frame would
    // end the message there.
    if (std::strlen(bytes) == size)
        ws->send(std::string(bytes, size));
    else if (size <= UINT_MAX)
        ws->send(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned int>(size));
    return 0;
}

int getUrl(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kType, 0, &err)) return argumentError(L, "url", &err);
    LuaWebSocket* ws = toSocket(L);
    if (!ws) {
        lua_pushnil(L);
        return 1;
    }
    bindings::pushString(L, ws->getUrl());
    return 1;
}

int getProtocol(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kType, 0, &err)) return argumentError(L, "protocol", &err);
    LuaWebSocket* ws = toSocket(L);
    if (!ws) {
        lua_pushnil(L);
        return 1;
    }
    bindings::pushString(L, ws->getProtocol());
    return 1;
}

// The kind is the script's type number plus WEBSOCKET_OPEN; a number no int
// holds (NaN, huge) names no kind.
bool handlerKind(lua_State* L, int lo, ScriptHandlerMgr::HandlerType* kind) {
    const int base = static_cast<int>(ScriptHandlerMgr::HandlerType::WEBSOCKET_OPEN);
    if (!bindings::inRange(L, lo, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX - base))) return false;
    *kind = static_cast<ScriptHandlerMgr::HandlerType>(cairn::saturatingCast<int>(lua_tonumber(L, lo)) + base);
    return true;
}

int registerScriptHandler(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kType, 0, &err) || !toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err))
        return argumentError(L, "registerScriptHandler", &err);
    LuaWebSocket* ws = toSocket(L);
    ScriptHandlerMgr::HandlerType kind;
    if (!handlerKind(L, 3, &kind))
        return bindings::outOfRange(L, "cc.WebSocket:registerScriptHandler", 2, INT_MIN, INT_MAX - 16);
    if (!ws) return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->addObjectHandler(static_cast<void*>(ws), handler, kind);
    return 0;
}

int unregisterScriptHandler(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, kType, 0, &err) || !tolua_isnumber(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err))
        return argumentError(L, "unregisterScriptHandler", &err);
    LuaWebSocket* ws = toSocket(L);
    ScriptHandlerMgr::HandlerType kind;
    if (!handlerKind(L, 2, &kind))
        return bindings::outOfRange(L, "cc.WebSocket:unregisterScriptHandler", 1, INT_MIN, INT_MAX - 16);
    if (ws) ScriptHandlerMgr::getInstance()->removeObjectHandler(static_cast<void*>(ws), kind);
    return 0;
}

// At most once per socket, and only for a socket Lua owns.
int collect(lua_State* L) {
    delete static_cast<LuaWebSocket*>(bindings::takeCollected(L, kType));
    return 0;
}

}  // namespace lua_cairn_websocket_manual
}  // namespace cairn

namespace wsmanual = cairn::lua_cairn_websocket_manual;

int tolua_web_socket_open(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, wsmanual::kType);
    // Module "cc" is found in the globals.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_cclass(L, "WebSocket", wsmanual::kType, "", wsmanual::collect);
    tolua_beginmodule(L, "WebSocket");
    tolua_function(L, "create", wsmanual::create);
    tolua_function(L, "createByAProtocol", wsmanual::createByAProtocol);
    tolua_function(L, "createByProtocolArray", wsmanual::createByProtocolArray);
    tolua_function(L, "getReadyState", wsmanual::getReadyState);
    tolua_function(L, "close", wsmanual::close);
    tolua_function(L, "sendString", wsmanual::sendString);
    tolua_variable(L, "url", wsmanual::getUrl, nullptr);
    tolua_variable(L, "protocol", wsmanual::getProtocol, nullptr);
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    cairn::bindings::recordClassSlot(L, wsmanual::kType, "");
    return 1;
}

int register_web_socket_manual(lua_State* L) {
    if (!L) return 0;
    lua_pushstring(L, wsmanual::kType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "registerScriptHandler");
        lua_pushcclosure(L, wsmanual::registerScriptHandler, 0);
        lua_rawset(L, -3);
        lua_pushstring(L, "unregisterScriptHandler");
        lua_pushcclosure(L, wsmanual::unregisterScriptHandler, 0);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return 1;
}
