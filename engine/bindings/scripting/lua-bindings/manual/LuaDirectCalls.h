#pragma once
// Direct calls: the bindings' second path for the most called members,
// which LuaJIT compiles into the calling loop (LuaBindingFamily.h has the
// first, the wrappers).
#include <cstdint>
#include <type_traits>

#include "scripting/lua-bindings/manual/LuaBindingFamily.h"

// What luaval_to_int32 and luaval_to_uint16 make of a Lua number, for
// callers that hold the number itself.
int luanumber_to_int32(double number);
uint16_t luanumber_to_uint16(double number);

namespace cairn {
namespace bindings {

// Direct calls. The most called members also reach the engine through
// LuaJIT's FFI, which the JIT compiles into the calling loop (a call through
// the C API ends the trace). Each such entry has a Lua function in its
// class table that takes only the forms it can decide (the receiver's exact
// class among those listed, every argument a number or a boolean as the
// form needs, the exact count) and hands every other call, and every
// receiver the C side refuses, to the generated wrapper, whose checks and
// texts are the contract. The engine methods reached this way never call
// back into Lua: the FFI does not allow it.
struct FastPath {
    const char* luaClass;   // the class table holding the entry
    const char* name;       // the Lua name of the entry
    lua_CFunction wrapper;  // the generated wrapper: every other call
    const char* receivers;  // the exact Lua classes served, comma-separated
    // The Lua chunk making the function (bindgen), called with ffi, the
    // wrapper, the list of metatables served (each listed class's own, then
    // its twin), a light userdata, the files' metatable and the functions.
    const char* source;
    const void* functions[4];
};

// Called by a class registration; each table is kept once.
void recordFastPaths(const FastPath* paths, int count);

// Puts each recorded entry's Lua function in place of its wrapper, where
// the class table still holds that wrapper; nothing when the userdata
// layout is unknown (the C side could not test a receiver) or the JIT is
// off (interpreted, an FFI call costs more than the wrapper; a script that
// turns the JIT off later keeps the direct calls, at that cost). Run after
// hardenClassMetatables.
void installFastPaths(lua_State* L);

// The receiver of a direct call, from the block the FFI hands over (a full
// userdata's payload): the object when the block's metatable is the slot's
// class or one derived from it and the object is alive; null otherwise, and
// the Lua side then calls the wrapper, which raises as it always did.
// Whether a metatable other than the slot's own (and its cached derived
// ones) is of a class derived from it; caches it among the derived ones.
bool isDerivedMetatable(const void* mt, const ClassSlot& slot);
CAIRN_BINDING_INLINE void* fastSelf(const void* block, const ClassSlot& slot) {
    if (g_userdataLayout.metatable == 0 || !block) return nullptr;
    const void* mt = userdataMetatable(nullptr, 0, block);
    if (!mt) return nullptr;
    if (mt != slot.metatable && !slot.derivedCached(mt) && !isDerivedMetatable(mt, slot)) return nullptr;
    return *static_cast<void* const*>(block);
}

// A number result of a direct call, as pushNumber converts it.
template <class V>
double fastNumber(V value) {
    if constexpr (std::is_enum<V>::value)
        return static_cast<double>(static_cast<std::underlying_type_t<V>>(value));
    else
        return static_cast<double>(value);
}

}  // namespace bindings
}  // namespace cairn
