#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "scripting/lua-bindings/manual/LuaDirectCalls.h"

namespace cairn {
namespace bindings {

int invalidArguments(lua_State* L, const char* wrapper) {
    return luaL_error(L, "invalid arguments in function '%s'", wrapper);
}

int wrongCount(lua_State* L, CountText text, const char* name, int argc, int expected, const char* cls) {
    const std::string full = name ? name : "";
    const std::string of = cls ? cls : "";
    std::string subject;
    const char* tail = "\n";
    switch (text) {
        case CountText::Member:
            subject = full + " has";
            tail = " \n";
            break;
        case CountText::Plain:
            subject = full + " has";
            break;
        case CountText::Static:
            subject = full + " has";
            tail = "\n ";
            break;
        case CountText::StaticOverload:
            subject = full + " has";
            tail = "";
            break;
        case CountText::Bare:
            subject = full;
            break;
        case CountText::Leading:
            subject = " " + full + " has";
            break;
        case CountText::FunctionOf:
            subject = "'" + full + "' function of " + of + " has";
            break;
        case CountText::FunctionOfBare:
            subject = "'" + full + "' function of " + of;
            break;
        case CountText::NamedFunctionOf:
            subject = full + " function of " + of + " has";
            break;
        case CountText::NamedFunctionOfWide:
            subject = full + " function of " + of + "  has";
            break;
        case CountText::NamedFunctionIn:
            subject = full + " function in " + of + " has";
            break;
        case CountText::InFunction: {
            const size_t underscore = full.rfind('_');
            const std::string shortName = underscore == std::string::npos ? full : full.substr(underscore + 1);
            return luaL_error(L, "'%s' has wrong number of arguments in %s: %d, was expecting %d\n", shortName.c_str(),
                              full.c_str(), argc, expected);
        }
    }
    return luaL_error(L, "%s wrong number of arguments: %d, was expecting %d%s", subject.c_str(), argc, expected, tail);
}

bool toPoints(lua_State* L, int lo, std::vector<Vec2>* out) {
    if (!lua_istable(L, lo)) return false;
    const size_t n = lua_objlen(L, lo);
    if (n > static_cast<size_t>(INT32_MAX)) return false;
    out->resize(n);
    for (size_t i = 0; i < n; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, lo);
        const bool ok = lua_istable(L, -1) && luaval_to_vec2(L, lua_gettop(L), &(*out)[i]);
        lua_pop(L, 1);
        if (!ok) return false;
    }
    return true;
}

int notConverted(const char* message) {
    cairn::log("%s: an argument does not convert; nothing done", message);
    return 0;
}

bool isUserdataOf(lua_State* L, int lo, const char* luaType) { return isOfClass(L, lo, classSlot(luaType)); }

namespace bindingfamily {

std::unordered_map<std::string, ClassSlot>& slots() {
    static std::unordered_map<std::string, ClassSlot> all;
    return all;
}

// Metatables of the classes registered in the Lua states now open.
std::unordered_map<const void*, const ClassSlot*>& byMetatable() {
    static std::unordered_map<const void*, const ClassSlot*> all;
    return all;
}

// Single inheritance only, so a chain longer than this is a broken table.
constexpr int kMaxClassDepth = 64;

int absIndex(lua_State* L, int lo) { return (lo < 0 && lo > LUA_REGISTRYINDEX) ? lua_gettop(L) + lo + 1 : lo; }

void* heldPointer(lua_State* L, int lo) {
    // A userdata smaller than a pointer (newproxy() makes one of none)
    // holds no object: reading one would read past its end.
    if (lua_type(L, lo) != LUA_TUSERDATA || lua_objlen(L, lo) < sizeof(void*)) return nullptr;
    void** ud = static_cast<void**>(lua_touserdata(L, lo));
    return ud ? *ud : nullptr;
}

// Whether the metatable of the userdata at `lo` is one the runtime made for
// a class (it maps each such table to its name in the registry).
bool hasClassMetatable(lua_State* L, int lo) {
    if (!lua_getmetatable(L, lo)) return false;
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool named = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    return named;
}

const char* const kEventsKey = "cairn.bindings.classEvents";

// Registry keys (addresses, so that a lookup hashes no text).
char kTwinsKey;   // class metatable -> its twin
char kPlainsKey;  // twin -> class metatable

// Pushes the registry table under `key`, made on first use when `make`;
// false (nothing pushed) when it does not exist.
bool pushRegistryTable(lua_State* L, char* key, bool make) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    if (!make) return false;
    lua_newtable(L);
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

// __index of the twin of a class metatable (upvalue 1): the object's own
// fields first, then the class's methods, found as for objects without
// fields.
int peerIndex(lua_State* L) {
    if (lua_gettop(L) < 2) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 2);
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        lua_getfenv(L, 1);
        if (lua_istable(L, 3) && !lua_rawequal(L, 3, LUA_REGISTRYINDEX)) {
            lua_pushvalue(L, 2);
            lua_gettable(L, 3);
            if (!lua_isnil(L, -1)) return 1;
        }
        lua_settop(L, 2);
    }
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    return 1;
}

// Pushes the twin of the class metatable at `mt`, made on first use: the
// same class to every type test (name, bases, box, collector, operators),
// with the peer-first lookup. Only classes whose methods are looked up as
// plain tables have one; false (nothing pushed) for the others.
bool pushTwin(lua_State* L, int mt) {
    pushRegistryTable(L, &kTwinsKey, true);  // twins
    lua_pushvalue(L, mt);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 1);
    lua_pushliteral(L, "__index");
    lua_rawget(L, mt);
    const bool tableLookup = lua_rawequal(L, -1, mt) != 0;
    lua_pop(L, 1);
    if (!tableLookup) {
        lua_pop(L, 1);
        return false;
    }
    lua_newtable(L);  // twins twin
    const int twin = lua_gettop(L);
    for (const char* field : {"__gc", "__newindex", "__eq", "__lt", "__le", "__add", "__sub", "__mul", "__div",
                              "__call", "__tostring", "__len", "__concat", "__unm", ".collector", "tolua_ubox"}) {
        lua_pushstring(L, field);
        lua_pushvalue(L, -1);
        lua_rawget(L, mt);
        lua_rawset(L, twin);
    }
    lua_pushliteral(L, "__index");
    lua_pushvalue(L, mt);
    lua_pushcclosure(L, peerIndex, 1);
    lua_rawset(L, twin);
    if (lua_getmetatable(L, mt)) lua_setmetatable(L, twin);
    // The runtime's type tests: registry[mt] is the class name, and
    // tolua_super[mt] the set of its bases.
    lua_pushvalue(L, twin);
    lua_pushvalue(L, mt);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, twin);
        lua_pushvalue(L, mt);
        lua_rawget(L, -3);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    auto& known = byMetatable();
    auto it = known.find(lua_topointer(L, mt));
    if (it != known.end()) known[lua_topointer(L, twin)] = it->second;
    lua_pushvalue(L, mt);
    lua_pushvalue(L, twin);
    lua_rawset(L, twin - 1);
    pushRegistryTable(L, &kPlainsKey, true);
    lua_pushvalue(L, twin);
    lua_pushvalue(L, mt);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_remove(L, twin - 1);
    return true;
}

}  // namespace bindingfamily

void refreshPeerMetatable(lua_State* L, int lo, bool fieldsMayBeGone) {
    lo = bindingfamily::absIndex(L, lo);
    if (lua_type(L, lo) != LUA_TUSERDATA) return;
    const int top = lua_gettop(L);
    lua_getfenv(L, lo);
    const bool peer = lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    if (!peer && !fieldsMayBeGone) return;
    if (!lua_getmetatable(L, lo)) return;
    const int mt = lua_gettop(L);
    // A twin is known to the twin -> class table.
    bool isTwin = false;
    if (bindingfamily::pushRegistryTable(L, &bindingfamily::kPlainsKey, false)) {
        lua_pushvalue(L, mt);
        lua_rawget(L, -2);
        isTwin = lua_istable(L, -1);
        if (isTwin && !peer) lua_setmetatable(L, lo);
    }
    if (peer && !isTwin && bindingfamily::pushTwin(L, mt)) lua_setmetatable(L, lo);
    lua_settop(L, top);
}

namespace bindingfamily {

// tolua.setpeer, then the metatable that matches the object's new fields.
// The runtime's own setpeer and inherit read their arguments from the top
// of the stack and hand them to the VM unchecked: a number as the peer, or
// no table to inherit into, ends the process.
int setPeer(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA)
        return luaL_error(L, "tolua.setpeer: argument #1 must be an object (userdata), got %s", luaL_typename(L, 1));
    if (!lua_istable(L, 2) && !lua_isnil(L, 2) && !lua_isnone(L, 2))
        return luaL_error(L, "tolua.setpeer: argument #2 must be a table or nil, got %s", luaL_typename(L, 2));
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    refreshPeerMetatable(L, 1, true);
    return 0;
}

int inherit(lua_State* L) {
    if (!lua_istable(L, 1))
        return luaL_error(L, "tolua.inherit: argument #1 must be a table, got %s", luaL_typename(L, 1));
    if (lua_isnoneornil(L, 2))
        return luaL_error(L, "tolua.inherit: argument #2 must be the object to inherit from, got %s",
                          luaL_typename(L, 2));
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    return 0;
}

// Whether the class at `mt` or one of its bases has field accessors or
// indexers, which only the C lookup serves.
bool chainHasAccessors(lua_State* L, int mt) {
    lua_pushvalue(L, mt);
    bool found = false;
    for (int depth = 0; depth < kMaxClassDepth && !found; ++depth) {
        for (const char* key : {".get", ".geti"}) {
            lua_pushstring(L, key);
            lua_rawget(L, -2);
            found = found || !lua_isnil(L, -1);
            lua_pop(L, 1);
        }
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return found;
}

// __index of every class. An object's own fields (its peer table) come
// first, then the methods of its class and its bases, found by raw lookups
// up the metatable chain; the runtime's field accessors (".get") and
// indexers (".geti") are looked at on the way, as the runtime does. A class
// table looks its bases up the same way. Anything else gives nil.
int classIndex(lua_State* L) {
    if (lua_gettop(L) < 2) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 2);
    const int type = lua_type(L, 1);
    if (type == LUA_TUSERDATA) {
        lua_getfenv(L, 1);
        if (lua_istable(L, 3) && !lua_rawequal(L, 3, LUA_REGISTRYINDEX)) {
            lua_pushvalue(L, 2);
            lua_gettable(L, 3);
            if (!lua_isnil(L, -1)) return 1;
        }
        lua_settop(L, 2);
    } else if (type != LUA_TTABLE) {
        lua_pushnil(L);
        return 1;
    }
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    const bool object = type == LUA_TUSERDATA;
    const bool numeric = lua_type(L, 2) == LUA_TNUMBER;
    for (int depth = 0; depth < kMaxClassDepth; ++depth) {  // obj key mt
        if (!numeric || !object) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) return 1;
            lua_pop(L, 1);
        }
        if (object) {
            lua_pushvalue(L, lua_upvalueindex(numeric ? 2 : 1));
            lua_rawget(L, -2);  // obj key mt accessors
            if (numeric) {
                if (lua_isfunction(L, -1)) {
                    lua_pushvalue(L, 1);
                    lua_pushvalue(L, 2);
                    lua_call(L, 2, 1);
                    return 1;
                }
            } else if (lua_istable(L, -1)) {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (lua_iscfunction(L, -1)) {
                    lua_pushvalue(L, 1);
                    lua_pushvalue(L, 2);
                    lua_call(L, 2, 1);
                    return 1;
                }
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pushnil(L);
    return 1;
}

// __newindex of every class: the runtime's own (upvalue 1) once the
// arguments are an object of a bound class or a table, a key and a value.
int classNewindex(lua_State* L) {
    const int type = lua_type(L, 1);
    bool fits = lua_gettop(L) >= 3 && (type == LUA_TTABLE || (type == LUA_TUSERDATA && hasClassMetatable(L, 1)));
    if (!fits) return luaL_error(L, "__newindex: expected an object or a class table, a key and a value");
    lua_settop(L, 3);
    if (type == LUA_TTABLE) {
        // A class or module table. The runtime's own event would look for a
        // static setter by re-deriving the receiver's grandparent metatable,
        // which calls this event again with the same receiver, without end
        // (a stack overflow for `cc.Sprite.helper = f`). Walk the chain here
        // instead: the nearest ".set" entry for the key, or a plain field.
        lua_pushvalue(L, 1);
        for (int level = 0; level < 64; ++level) {
            lua_pushliteral(L, ".set");
            lua_rawget(L, 4);
            if (lua_istable(L, -1)) {
                lua_pushvalue(L, 2);
                lua_rawget(L, -2);
                if (lua_iscfunction(L, -1)) {
                    lua_pushvalue(L, 1);
                    lua_pushvalue(L, 3);
                    lua_call(L, 2, 0);
                    return 0;
                }
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
            if (!lua_getmetatable(L, 4)) break;
            lua_replace(L, 4);
        }
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    }
    lua_settop(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_call(L, 3, 0);
    // The runtime keeps an object's fields in a peer table it makes here.
    if (type == LUA_TUSERDATA) refreshPeerMetatable(L, 1);
    return 0;
}

// __gc of every class: the collector of the object's own class, which
// checks the object itself; nothing for anything else.
int classGc(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1)) return 0;
    lua_pushliteral(L, ".collector");
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 0);
    }
    lua_settop(L, 1);
    return 0;
}

// Pushes the table of checked metamethods of this state, made on first use
// around the runtime's own __newindex found in `mt`.
bool pushClassEvents(lua_State* L, int mt) {
    lua_pushstring(L, kEventsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    lua_pushliteral(L, "__newindex");
    lua_rawget(L, mt);
    if (!lua_iscfunction(L, -1) || lua_tocfunction(L, -1) == classNewindex) {
        lua_pop(L, 1);
        return false;
    }
    lua_newtable(L);  // newindex events
    lua_insert(L, -2);
    lua_pushliteral(L, "__newindex");
    lua_insert(L, -2);
    lua_pushcclosure(L, classNewindex, 1);
    lua_rawset(L, -3);
    lua_pushliteral(L, "__index");
    lua_pushliteral(L, ".get");
    lua_pushliteral(L, ".geti");
    lua_pushcclosure(L, classIndex, 2);
    lua_rawset(L, -3);
    lua_pushliteral(L, "__gc");
    lua_pushcfunction(L, classGc);
    lua_rawset(L, -3);
    lua_pushstring(L, kEventsKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return true;
}

void installClassEvents(lua_State* L, int mt) {
    mt = absIndex(L, mt);
    if (!pushClassEvents(L, mt)) return;
    for (const char* event : {"__index", "__newindex", "__gc"}) {
        lua_pushstring(L, event);
        lua_pushvalue(L, -1);
        lua_rawget(L, -3);
        lua_rawset(L, mt);
    }
    lua_pop(L, 1);
}

}  // namespace bindingfamily

ClassSlot& classSlot(const char* luaType) {
    auto& all = bindingfamily::slots();
    auto it = all.find(luaType);
    if (it == all.end()) {
        it = all.emplace(luaType, ClassSlot{}).first;
        it->second.luaType = luaType;
    }
    return it->second;
}

UserdataLayout g_userdataLayout;

namespace bindingfamily {
// The one offset before `block`, among the header's first words, at which
// `matches` holds; 0 when none or several do.
template <class Matches>
std::ptrdiff_t uniqueOffset(std::ptrdiff_t step, Matches matches) {
    // Only the object's own header is read: a few words, nearest first.
    constexpr std::ptrdiff_t kHeaderBytes = 6 * sizeof(void*);
    std::ptrdiff_t found = 0;
    for (std::ptrdiff_t offset = -step; offset >= -kHeaderBytes; offset -= step) {
        if (!matches(offset)) continue;
        if (found) return 0;
        found = offset;
    }
    return found;
}
}  // namespace bindingfamily

bool probeUserdataLayout(lua_State* L) {
    static bool probed = false;
    if (probed) return g_userdataLayout.metatable != 0;
    probed = true;
    const int top = lua_gettop(L);
    lua_newtable(L);
    lua_newtable(L);
    const void* tables[2] = {lua_topointer(L, top + 1), lua_topointer(L, top + 2)};
    UserdataLayout found;
    bool agreed = true;
    for (std::uint32_t size : {1u, 8u, 24u, 40u}) {
        const char* block = static_cast<const char*>(lua_newuserdata(L, size));
        // Each metatable in turn, and back: the word must follow.
        const std::ptrdiff_t mtOffset = bindingfamily::uniqueOffset(sizeof(void*), [&](std::ptrdiff_t offset) {
            for (int which : {0, 1, 0}) {
                lua_pushvalue(L, top + 1 + which);
                lua_setmetatable(L, -2);
                const void* mt;
                std::memcpy(&mt, block + offset, sizeof(mt));
                if (mt != tables[which]) return false;
            }
            return true;
        });
        const std::ptrdiff_t lengthOffset =
            bindingfamily::uniqueOffset(sizeof(std::uint32_t), [&](std::ptrdiff_t offset) {
                std::uint32_t length;
                std::memcpy(&length, block + offset, sizeof(length));
                return length == size;
            });
        lua_pop(L, 1);
        if (!mtOffset || !lengthOffset ||
            (found.metatable && (mtOffset != found.metatable || lengthOffset != found.length)))
            agreed = false;
        found = {mtOffset, lengthOffset};
    }
    lua_settop(L, top);
    g_userdataLayout = agreed ? found : UserdataLayout{};
    return g_userdataLayout.metatable != 0;
}

void recordClassSlot(lua_State* L, const char* luaType, const char* baseLuaType) {
    probeUserdataLayout(L);
    ClassSlot& slot = classSlot(luaType);
    slot.base = baseLuaType && *baseLuaType ? &classSlot(baseLuaType) : nullptr;
    luaL_getmetatable(L, luaType);
    if (lua_istable(L, -1)) {
        slot.metatable = lua_topointer(L, -1);
        bindingfamily::byMetatable()[slot.metatable] = &slot;
        bindingfamily::installClassEvents(L, -1);
    }
    lua_pop(L, 1);
}

void hardenClassMetatables(lua_State* L) {
    // Every metatable the runtime made for a class is in the registry under
    // its name, and maps back to that name. They are collected first: the
    // registry must not gain keys while it is walked.
    lua_newtable(L);
    const int list = lua_gettop(L);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            lua_pushvalue(L, -1);
            lua_rawget(L, LUA_REGISTRYINDEX);
            bool isClass = lua_rawequal(L, -1, -3) != 0;
            lua_pop(L, 1);
            if (isClass) {
                lua_pushvalue(L, -1);
                lua_rawseti(L, list, ++count);
            }
        }
        lua_pop(L, 1);
    }
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, i);
        bindingfamily::installClassEvents(L, -1);
        // Methods are then found by the VM's own table lookups up the chain
        // of class tables, which hand-written additions join by storing
        // into them; objects with fields of their own get the class's twin
        // (refreshPeerMetatable).
        if (!bindingfamily::chainHasAccessors(L, lua_gettop(L))) {
            lua_pushliteral(L, "__index");
            lua_pushvalue(L, -2);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        const std::pair<const char*, lua_CFunction> checked[] = {{"setpeer", bindingfamily::setPeer},
                                                                 {"inherit", bindingfamily::inherit}};
        for (const auto& entry : checked) {
            lua_pushstring(L, entry.first);
            lua_rawget(L, -2);
            if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != entry.second) {
                lua_pushcclosure(L, entry.second, 1);
                lua_pushstring(L, entry.first);
                lua_insert(L, -2);
                lua_rawset(L, -3);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    lua_pop(L, 1);
}

namespace bindingfamily {
std::vector<std::pair<const FastPath*, int>>& fastPaths() {
    static std::vector<std::pair<const FastPath*, int>> all;
    return all;
}

// A light userdata's address: its metatable is that of every light
// userdata, which the Lua side compares with the receiver's.
char kLightProbe;

// Pushes the list of metatables the entry serves: each listed class's own
// and its twin, in the order listed (the Lua side compares them in turn).
void pushReceiverList(lua_State* L, const char* receivers) {
    lua_newtable(L);
    const int list = lua_gettop(L);
    int count = 0;
    std::string names = receivers;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        luaL_getmetatable(L, name.c_str());
        if (!lua_istable(L, -1) || !byMetatable().count(lua_topointer(L, -1))) {
            lua_pop(L, 1);
            continue;
        }
        const int mt = lua_gettop(L);
        lua_pushvalue(L, mt);
        lua_rawseti(L, list, ++count);
        if (pushTwin(L, mt)) lua_rawseti(L, list, ++count);
        lua_settop(L, list);
    }
}

// Puts one entry's Lua function in place, or leaves the wrapper.
void installFastPath(lua_State* L, const FastPath& path) {
    const int top = lua_gettop(L);
    luaL_getmetatable(L, path.luaClass);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    const int cls = lua_gettop(L);
    lua_pushstring(L, path.name);
    lua_rawget(L, cls);
    const bool ours = lua_tocfunction(L, -1) == path.wrapper;
    lua_settop(L, cls);
    if (!ours) {
        lua_settop(L, top);
        return;
    }
    if (luaL_loadbuffer(L, path.source, std::strlen(path.source), path.name) != 0) {
        cairn::log("bindings: the direct call of %s.%s does not compile: %s", path.luaClass, path.name,
                   lua_tostring(L, -1));
        lua_settop(L, top);
        return;
    }
    // ffi, the wrapper, the receivers, a light userdata, the files' metatable
    // and the C functions.
    lua_getglobal(L, "require");
    lua_pushliteral(L, "ffi");
    if (lua_pcall(L, 1, 1, 0) != 0) {
        cairn::log("bindings: no FFI, so %s.%s keeps its wrapper: %s", path.luaClass, path.name, lua_tostring(L, -1));
        lua_settop(L, top);
        return;
    }
    lua_pushcfunction(L, path.wrapper);
    pushReceiverList(L, path.receivers);
    lua_pushlightuserdata(L, &kLightProbe);
    // Files convert to the FFI as their FILE pointer, not their block, so
    // none may pass for a served class: their metatable (one for all files)
    // must hold no __metatable that getmetatable would answer instead.
    const int files = lua_gettop(L) + 1;
    lua_getglobal(L, "io");
    bool found = false;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "stdout");
        found = lua_type(L, -1) == LUA_TUSERDATA && lua_getmetatable(L, -1);
    }
    if (found) {
        lua_replace(L, files);
    } else {
        lua_settop(L, files - 1);
        lua_newtable(L);
    }
    lua_settop(L, files);
    int args = 5;
    for (const void* function : path.functions) {
        if (!function) break;
        lua_pushlightuserdata(L, const_cast<void*>(function));
        ++args;
    }
    if (lua_pcall(L, args, 1, 0) != 0 || !lua_isfunction(L, -1)) {
        cairn::log("bindings: the direct call of %s.%s does not start: %s", path.luaClass, path.name,
                   lua_isstring(L, -1) ? lua_tostring(L, -1) : "no function");
        lua_settop(L, top);
        return;
    }
    lua_pushstring(L, path.name);
    lua_insert(L, -2);
    lua_rawset(L, cls);
    lua_settop(L, top);
}
}  // namespace bindingfamily

void recordFastPaths(const FastPath* paths, int count) {
    auto& all = bindingfamily::fastPaths();
    for (const auto& entry : all)
        if (entry.first == paths) return;
    all.emplace_back(paths, count);
}

namespace bindingfamily {
// Whether the state compiles Lua now. The interpreter makes an FFI call
// several times dearer than a call through the C API, so a state without
// the JIT (as on devices that forbid it) keeps the wrappers alone.
bool jitIsOn(lua_State* L) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "jit");
    bool on = false;
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "status");
        on = lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0 && lua_toboolean(L, -1);
    }
    lua_settop(L, top);
    return on;
}
}  // namespace bindingfamily

void installFastPaths(lua_State* L) {
    if (!probeUserdataLayout(L) || !bindingfamily::jitIsOn(L)) return;
    for (const auto& entry : bindingfamily::fastPaths())
        for (int i = 0; i < entry.second; ++i) bindingfamily::installFastPath(L, entry.first[i]);
}

void forgetClassMetatables() {
    for (auto& entry : bindingfamily::slots()) {
        entry.second.metatable = nullptr;
        for (const void*& mt : entry.second.lastDerived) mt = nullptr;
        entry.second.nextDerived = 0;
    }
    bindingfamily::byMetatable().clear();
}

bool isDerivedMetatable(const void* mt, const ClassSlot& slot) {
    auto& known = bindingfamily::byMetatable();
    auto it = known.find(mt);
    if (it == known.end()) return false;
    int depth = 0;
    for (const ClassSlot* s = it->second; s && depth < bindingfamily::kMaxClassDepth; s = s->base, ++depth) {
        if (s == &slot) {
            if (!slot.derivedCached(mt)) slot.lastDerived[slot.nextDerived++ % 4] = mt;
            return true;
        }
    }
    return false;
}

bool isOfClass(lua_State* L, int lo, const ClassSlot& slot) {
    if (lua_type(L, lo) != LUA_TUSERDATA) return false;
    const void* mt = userdataMetatable(L, lo, lua_touserdata(L, lo));
    if (!mt) return false;
    if (mt == slot.metatable || slot.derivedCached(mt)) return true;
    auto& known = bindingfamily::byMetatable();
    if (known.count(mt)) return isDerivedMetatable(mt, slot);
    tolua_Error err;
    return tolua_isusertype(L, bindingfamily::absIndex(L, lo), slot.luaType.c_str(), 0, &err) != 0;
}

namespace bindingfamily {
[[noreturn]] void refuseSelf(lua_State* L, const char* luaType, const char* wrapper, bool kwoText, bool null) {
    if (null)
        luaL_error(L, kwoText ? "invalid 'cobj' in function '%s' - KwoCrash" : "invalid 'cobj' in function '%s'",
                   wrapper);
    else {
        // The runtime names only its own classes; other values by their kind.
        const char* got = tolua_typename(L, 1);
        if (!got || std::strcmp(got, "[undefined]") == 0) got = luaL_typename(L, 1);
        luaL_error(L, "invalid 'self' in function '%s': expected %s, got %s", wrapper, luaType, got);
    }
    std::abort();  // luaL_error does not return
}
}  // namespace bindingfamily

void* checkedSelfSlow(lua_State* L, const ClassSlot& slot, const char* wrapper, bool kwoText) {
    void* ptr = bindingfamily::heldPointer(L, 1);
    if (!ptr) bindingfamily::refuseSelf(L, slot.luaType.c_str(), wrapper, kwoText, true);
    if (!isOfClass(L, 1, slot)) bindingfamily::refuseSelf(L, slot.luaType.c_str(), wrapper, kwoText, false);
    return ptr;
}

void* checkedSelf(lua_State* L, const char* luaType, const char* wrapper, bool kwoText) {
    // Hand-written bodies name their class with a literal: its address finds
    // the slot in a small direct-mapped cache, without hashing the text.
    struct Entry {
        const char* name;
        ClassSlot* slot;
    };
    static Entry byLiteral[256];
    Entry& e = byLiteral[(reinterpret_cast<uintptr_t>(luaType) >> 3) & 255];
    // The text is compared too: a name that is not a literal may change.
    if (e.name != luaType || std::strcmp(e.slot->luaType.c_str(), luaType) != 0) e = {luaType, &classSlot(luaType)};
    return checkedSelf(L, *e.slot, wrapper, kwoText);
}

bool toObjectPointer(lua_State* L, int lo, const ClassSlot& slot, void** out, bool nullable) {
    const int type = lua_type(L, lo);
    if (type == LUA_TNIL) {
        if (!nullable) return false;
        *out = nullptr;
        return true;
    }
    if (type != LUA_TUSERDATA || !isOfClass(L, lo, slot)) return false;
    void* ptr = bindingfamily::heldPointer(L, lo);
    if (!ptr && !nullable) return false;
    *out = ptr;
    return true;
}

bool inRange(lua_State* L, int lo, double low, double high) {
    const double v = lua_tonumber(L, lo);
    return v >= low && v <= high;
}

int outOfRange(lua_State* L, const char* message, int argument, double low, double high) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: argument #%d is out of range (%.17g to %.17g)", message, argument, low, high);
    return luaL_error(L, "%s", text);
}

void* takeCollected(lua_State* L, const char* luaType) {
    if (lua_gettop(L) < 1 || !isOfClass(L, 1, classSlot(luaType))) return nullptr;
    void** ud = static_cast<void**>(lua_touserdata(L, 1));
    void* ptr = ud ? *ud : nullptr;
    if (!ptr) return nullptr;
    const int top = lua_gettop(L);
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return nullptr;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    const bool owned = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!owned) {
        lua_settop(L, top);
        return nullptr;
    }
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_settop(L, top);
    *ud = nullptr;
    // A later object at the same address must get a userdata of its own.
    lua_getmetatable(L, 1);
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, -2);
        const bool same = lua_rawequal(L, -1, 1) != 0;
        lua_pop(L, 1);
        if (same) {
            lua_pushlightuserdata(L, ptr);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    lua_settop(L, top);
    return ptr;
}

void pushPlainUserdata(lua_State* L, void* ptr, const char* luaType) {
    luaL_getmetatable(L, luaType);
    bool known = lua_istable(L, -1);
    lua_pop(L, 1);
    if (known) {
        tolua_pushusertype(L, ptr, luaType);
        refreshPeerMetatable(L, -1);
    } else
        lua_pushnil(L);
}

void recordClass(const char* typeName, const char* classKey, const char* luaType) {
    g_luaType[typeName] = luaType;
    g_typeCast[classKey] = luaType;
    toluafix_luaTypeChanged();
}

}  // namespace bindings
}  // namespace cairn
