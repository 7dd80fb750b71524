// The binary readers of the scripts' modules: protobuf descriptor sets and
// messages ("protobuf.c"), and lpack's string.unpack.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "lpack/lpack.h"
#include "protobuf/Protobuf.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace {

// A fresh state per input, so that nothing one input registers leaks into
// the next.
struct ScriptLibState {
    lua_State* L = luaL_newstate();
    ScriptLibState() { luaL_openlibs(L); }
    ~ScriptLibState() { lua_close(L); }
};

const char* const kScriptLibMessageTypes[] = {"fixture.Player", "fixture.Scalars", "fixture.Item",
                                              "fixture.v3.Inventory", "fixture.v3.Inventory.Slot"};

}  // namespace

// Input: a 2-byte little-endian length, that many bytes of descriptor set,
// one byte choosing the message type, then the message.
CAIRN_FUZZ_TARGET(protobuf) {
    if (size < 3) return;
    const size_t descriptorSize = std::min<size_t>(data[0] | (size_t(data[1]) << 8), size - 2);
    const uint8_t* descriptor = data + 2;
    const uint8_t* rest = descriptor + descriptorSize;
    const size_t restSize = size - 2 - descriptorSize;

    cairn::pb::Registry registry;
    std::string error;
    const bool registered = registry.addFileDescriptorSet(descriptor, descriptorSize, error);
    if (!registered && error.empty()) std::abort();  // a failure always says why
    if (!registered || restSize < 1) return;

    ScriptLibState s;
    lua_State* L = s.L;
    luaopen_protobuf_c(L);
    const int module = lua_gettop(L);
    lua_getfield(L, module, "register");
    lua_pushlstring(L, reinterpret_cast<const char*>(descriptor), descriptorSize);
    lua_call(L, 1, 1);
    if (!lua_toboolean(L, -1)) std::abort();  // the same bytes registered above
    lua_pop(L, 1);

    const char* type = kScriptLibMessageTypes[rest[0] % 5];
    lua_getfield(L, module, "decode");
    lua_pushstring(L, type);
    lua_pushlstring(L, reinterpret_cast<const char*>(rest + 1), restSize - 1);
    lua_call(L, 2, 2);
    if (lua_isnil(L, -2)) {
        if (!lua_isstring(L, -1)) std::abort();
        return;
    }
    // What decoded encodes again, or is refused with a message.
    lua_getfield(L, module, "encode");
    lua_pushstring(L, type);
    lua_pushvalue(L, -4);
    lua_call(L, 2, 2);
    if (lua_isnil(L, -2) && !lua_isstring(L, -1)) std::abort();
}

// Input: one byte of format length, the format, then the data.
CAIRN_FUZZ_TARGET(lpack) {
    if (size < 1) return;
    const size_t formatSize = std::min<size_t>(data[0], size - 1);
    ScriptLibState s;
    lua_State* L = s.L;
    luaopen_pack(L);
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "unpack");
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1 + formatSize), size - 1 - formatSize);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), formatSize);
    if (lua_pcall(L, 2, LUA_MULTRET, 0) != 0) return;
    // The next position never passes the end by more than one.
    const double next = lua_tonumber(L, 2);
    if (!(next >= 1 && next <= static_cast<double>(size - formatSize))) std::abort();
}
