#pragma once
// Helpers shared by the generated class bindings and the hand-written
// bodies their tables name. Everything here runs on the main thread, inside
// calls from Lua.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace cairn {
namespace bindings {

// The wrong-number errors of every wrapper, generated or hand-written.
// Each text says "wrong number of arguments: <argc>, was expecting
// <expected>" in the framing of its form; scripts match on these texts, so
// every form keeps its blanks. `name` is the function's message name
// ("<Lua class>:<Lua function>" in most), `cls` the class name the forms
// "function of" and "function in" print.
enum class CountText {
    Member,               // "<name> has wrong number of arguments: %d, was expecting %d \n"
    Plain,                // "<name> has wrong number of arguments: %d, was expecting %d\n"
    Static,               // "<name> has wrong number of arguments: %d, was expecting %d\n "
    StaticOverload,       // "<name> has wrong number of arguments: %d, was expecting %d"
    Bare,                 // "<name> wrong number of arguments: %d, was expecting %d\n"
    Leading,              // " <name> has wrong number of arguments: %d, was expecting %d\n"
    FunctionOf,           // "'<name>' function of <cls> has wrong number ...%d\n"
    FunctionOfBare,       // "'<name>' function of <cls> wrong number ...%d\n"
    NamedFunctionOf,      // "<name> function of <cls> has wrong number ...%d\n"
    NamedFunctionOfWide,  // "<name> function of <cls>  has wrong number ...%d\n" (two blanks)
    NamedFunctionIn,      // "<name> function in <cls> has wrong number ...%d\n"
    // "'<short>' has wrong number of arguments in <name>: %d, was expecting
    // %d\n": `name` is the C function, <short> its part after the last
    // underscore.
    InFunction,
};

// Raises the wrong-number error of `text` (a Lua error: does not return).
int wrongCount(lua_State* L, CountText text, const char* name, int argc, int expected, const char* cls = "");

// The receiver test and the number read sit on every wrapper's success
// path; in files of hundreds of wrappers the compiler stops inlining them.
#define CAIRN_BINDING_INLINE inline __attribute__((always_inline))

// Raises "invalid arguments in function '<wrapper>'".
int invalidArguments(lua_State* L, const char* wrapper);

// Where a bad argument gives no results instead of an error: logs that the
// call named `message` was not made, and returns 0 (no results).
int notConverted(const char* message);

// One bound Lua class as the wrappers test it: its metatable, cached by the
// class's registration, and its base's slot. Type tests compare metatable
// pointers and walk these base links instead of looking names up; a
// metatable the cache does not know (a Lua state whose cache was dropped,
// a class registered by hand) falls back to the runtime's test by name.
// Slots live as long as the process; their addresses never change.
struct ClassSlot {
    std::string luaType;
    const void* metatable = nullptr;
    const ClassSlot* base = nullptr;
    // The metatables of derived classes (or of twins) last found to pass:
    // scripts tend to call base methods on many objects of a few subclasses,
    // and objects with fields of their own (the twin) mix with those
    // without in one loop, so one entry would be replaced on every call.
    mutable const void* lastDerived[4] = {};
    mutable unsigned nextDerived = 0;
    // Whether `mt` (not null) is one of them.
    bool derivedCached(const void* mt) const {
        return mt == lastDerived[0] || mt == lastDerived[1] || mt == lastDerived[2] || mt == lastDerived[3];
    }
};

// The slot of a Lua class name, made empty on first use.
ClassSlot& classSlot(const char* luaType);

// Called by each class registration, after the runtime made its metatable:
// caches it, links the base and puts the checked metamethods in place.
void recordClassSlot(lua_State* L, const char* luaType, const char* baseLuaType);

// Puts the checked metamethods into every class metatable of the state,
// those of classes registered by hand included, and makes each class table
// its own __index unless its chain has field accessors (".get"/".geti"),
// which only the C lookup serves. Run once every opener has run: accessors
// added to a class afterwards are not seen by its table lookups.
void hardenClassMetatables(lua_State* L);

// Gives the userdata at `lo` the metatable that matches its fields: a class
// whose methods are plain table lookups has a twin metatable, the same class
// to every type test, that looks at the object's own fields (its peer
// table) first. Called wherever a peer can appear or an object is pushed;
// `fieldsMayBeGone` where a peer can also be dropped (the twin is left).
void refreshPeerMetatable(lua_State* L, int lo, bool fieldsMayBeGone = false);

// Forgets every cached metatable; called when a Lua state closes, so that a
// table of a later state at a reused address is never taken for a class.
void forgetClassMetatables();

// Whether the value at `lo` is a full userdata of the slot's class or of a
// class derived from it (live or destroyed).
bool isOfClass(lua_State* L, int lo, const ClassSlot& slot);

// The receiver at index 1, or a Lua error: a null pointer (nil, a number, a
// destroyed object) raises "invalid 'cobj' in function '<wrapper>'" (with
// " - KwoCrash" appended when `kwoText`), and a userdata of a class that is
// not `luaType` or derived from it raises the wrong-self text. The engine
// method is never reached with such a receiver.
void* checkedSelf(lua_State* L, const char* luaType, const char* wrapper, bool kwoText);
void* checkedSelfSlow(lua_State* L, const ClassSlot& slot, const char* wrapper, bool kwoText);
// Where the runtime keeps a full userdata's metatable and its size, as
// byte offsets from the block lua_touserdata hands out; `metatable` is 0
// when the layout could not be confirmed, and every test then asks through
// the API (four calls and a stack push, most of a setter's cost). The
// offsets are only taken after a probe on live userdata of several sizes
// found each value there, alone, and found the metatable move there when it
// changed. Set once, by the first class registration.
struct UserdataLayout {
    std::ptrdiff_t metatable = 0;
    std::ptrdiff_t length = 0;
};
extern UserdataLayout g_userdataLayout;

// Finds the offsets on the state's userdata; true when the fast read is on.
bool probeUserdataLayout(lua_State* L);

// The metatable of the full userdata at `lo` whose block is `block`, or
// null when it has none or its block is too small to hold an object.
CAIRN_BINDING_INLINE const void* userdataMetatable(lua_State* L, int lo, const void* block) {
    const void* mt;
    if (g_userdataLayout.metatable != 0) {
        const char* base = static_cast<const char*>(block);
        std::uint32_t length;
        std::memcpy(&length, base + g_userdataLayout.length, sizeof(length));
        if (length < sizeof(void*)) return nullptr;
        std::memcpy(&mt, base + g_userdataLayout.metatable, sizeof(mt));
        return mt;
    }
    if (lua_objlen(L, lo) < sizeof(void*) || !lua_getmetatable(L, lo)) return nullptr;
    mt = lua_topointer(L, -1);
    lua_settop(L, -2);
    return mt;
}

// The common case inline: a live object whose metatable is the class's own.
CAIRN_BINDING_INLINE void* checkedSelf(lua_State* L, const ClassSlot& slot, const char* wrapper, bool kwoText) {
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        void* const* block = static_cast<void* const*>(lua_touserdata(L, 1));
        // The block is read only once the metatable is a class's: such
        // userdata always hold a pointer; others may hold nothing.
        const void* mt = userdataMetatable(L, 1, block);
        if (mt && (mt == slot.metatable || slot.derivedCached(mt)) && *block) return *block;
    }
    return checkedSelfSlow(L, slot, wrapper, kwoText);
}

template <class T>
T* self(lua_State* L, const char* luaType, const char* wrapper, bool kwoText = false) {
    return static_cast<T*>(checkedSelf(L, luaType, wrapper, kwoText));
}
template <class T>
CAIRN_BINDING_INLINE T* self(lua_State* L, const ClassSlot& slot, const char* wrapper, bool kwoText = false) {
    return static_cast<T*>(checkedSelf(L, slot, wrapper, kwoText));
}

// The receiver of a call that lets go of its parts (children, items,
// pages), held until the call returns: a part may hold the receiver's last
// reference (as a user object, an action's target), and the call goes on
// with the receiver once that part is gone. A receiver that is no Ref is
// not held.
template <class T>
class HeldReceiver {
public:
    explicit HeldReceiver(T* object) {
        if constexpr (std::is_base_of_v<Ref, T>) {
            _ref = object;
            if (_ref) _ref->retain();
        } else {
            (void)object;
        }
    }
    ~HeldReceiver() {
        if (_ref) _ref->release();
    }
    HeldReceiver(const HeldReceiver&) = delete;
    HeldReceiver& operator=(const HeldReceiver&) = delete;

private:
    Ref* _ref = nullptr;
};

// An object argument of the slot's class. nil and destroyed objects convert
// (to null) only when `nullable`: most engine calls dereference what they
// are given. Anything else (another class, a table, a number) does not.
bool toObjectPointer(lua_State* L, int lo, const ClassSlot& slot, void** out, bool nullable);

template <class T>
bool toObject(lua_State* L, int lo, const ClassSlot& slot, T** out, bool nullable) {
    void* ptr = nullptr;
    if (!toObjectPointer(L, lo, slot, &ptr, nullable)) return false;
    *out = static_cast<T*>(ptr);
    return true;
}

// A number argument, as luaval_to_number converts it, with the common case
// (a Lua number other than zero) read by one call.
CAIRN_BINDING_INLINE bool toNumber(lua_State* L, int lo, double* out) {
    const double v = lua_tonumber(L, lo);
    if (v != 0 || lua_type(L, lo) == LUA_TNUMBER) {
        *out = v;
        return true;
    }
    return luaval_to_number(L, lo, out);
}

// Counts, sizes and indexes from scripts: the number as the script gave it
// (before any narrowing) lies in [lo, hi]. NaN never does.
bool inRange(lua_State* L, int lo, double low, double high);
// Raises "<message name>: argument #<n> is out of range (<low> to <high>)".
int outOfRange(lua_State* L, const char* message, int argument, double low, double high);
// An enumeration argument: a number (or numeric string), truncated, that a
// 32-bit int holds (an enumeration of unsigned 32 bits also takes 2^31 to
// 2^32 - 1). Every such value reaches the engine, whether an enumerator
// names it or not, so each enumeration a table names has a fixed underlying
// type: the value is converted to that type first, never left outside the
// range the compiler may assume. NaN, the infinities and larger numbers do
// not convert.
template <class E>
bool toEnum(lua_State* L, int lo, E* out) {
    static_assert(std::is_enum<E>::value, "an enumeration");
    using U = std::underlying_type_t<E>;
    double v = 0;
    if (!luaval_to_number(L, lo, &v)) return false;
    v = std::trunc(v);
    const double high = std::is_unsigned<U>::value && sizeof(U) >= 4 ? 4294967295.0 : 2147483647.0;
    if (!(v >= -2147483648.0 && v <= high)) return false;
    *out = static_cast<E>(static_cast<U>(static_cast<int64_t>(v)));
    return true;
}

// A point list: elements 1..#t of the table at `lo`, each a table that
// converts as a point ({x=, y=}). False, with `out` left partly filled, for
// anything else or when an element does not convert; an empty table is an
// empty list. A list longer than an int counts is refused.
bool toPoints(lua_State* L, int lo, std::vector<Vec2>* out);

// Results the wrappers can push: a pointer to a complete Ref class, a vector
// of those, a pointer to a complete plain class. Used only in unevaluated
// tests, so that a method whose result class is only declared matches no
// engine call.
template <class T, class = void>
struct isComplete : std::false_type {};
template <class T>
struct isComplete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};
template <class T>
struct isRefClass : std::conjunction<isComplete<T>, std::is_base_of<Ref, std::remove_cv_t<T>>> {};

template <class T, std::enable_if_t<isRefClass<T>::value, int> = 0>
T* objectResult(T* object);
template <class T, std::enable_if_t<isRefClass<T>::value, int> = 0>
const Vector<T*>& vectorResult(const Vector<T*>& items);
template <class T, std::enable_if_t<isComplete<T>::value, int> = 0>
T* plainResult(T* object);

// Numbers of every kind, enumerations included, as Lua numbers.
template <class V>
void pushNumber(lua_State* L, V value) {
    if constexpr (std::is_enum<V>::value) {
        tolua_pushnumber(L, static_cast<lua_Number>(static_cast<std::underlying_type_t<V>>(value)));
    } else {
        tolua_pushnumber(L, static_cast<lua_Number>(value));
    }
}

inline void pushString(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }

inline void pushCString(lua_State* L, const char* value) {
    if (value)
        tolua_pushstring(L, value);
    else
        lua_pushnil(L);
}
inline void pushString(lua_State* L, const char* value) { pushCString(L, value); }

// A value as ccvalue_to_luaval converts it, or nil for the kinds that have
// no Lua form (none, byte, unsigned): one result either way.
inline void pushValue(lua_State* L, const Value& value) {
    const int top = lua_gettop(L);
    ccvalue_to_luaval(L, value);
    if (lua_gettop(L) == top) lua_pushnil(L);
}

// A reference-counted object through the identity mapping: its one userdata,
// typed by its exact class when that is registered, else by `luaType`.
template <class T>
void pushObject(lua_State* L, const char* luaType, T* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    Ref* ref = const_cast<Ref*>(static_cast<const Ref*>(object));
    toluafix_pushusertype_ccobject(L, static_cast<int>(ref->_ID), &ref->_luaID, static_cast<void*>(ref), luaType);
}

// The registered Lua class of a plain object: its exact class for classes
// with virtual functions, the declared one otherwise; `fallback` when none.
template <class T>
const char* plainLuaTypeName(T* object, const char* fallback) {
    if (!object) return nullptr;
    const char* key;
    if constexpr (std::is_polymorphic<T>::value)
        key = typeid(*object).name();
    else
        key = typeid(T).name();
    auto it = g_luaType.find(key);
    return it != g_luaType.end() ? it->second.c_str() : fallback;
}

// Pushes `ptr` as a plain userdata (no identity mapping, not collected).
// A type without a registered metatable gives nil: tolua++ would push
// nothing at all and leave the caller's last argument as the result.
void pushPlainUserdata(lua_State* L, void* ptr, const char* luaType);

template <class T>
void pushPlainObject(lua_State* L, const char* luaType, T* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    pushPlainUserdata(L, const_cast<void*>(static_cast<const void*>(object)), plainLuaTypeName(object, luaType));
}

// A table of the vector's non-null elements whose exact class is registered,
// numbered from 1 without gaps.
template <class T>
void pushObjectVector(lua_State* L, const Vector<T*>& items) {
    lua_createtable(L, 0, 0);
    int key = 1;
    for (T* item : items) {
        if (!item) continue;
        Ref* ref = item;
        auto it = g_luaType.find(typeid(*ref).name());
        if (it == g_luaType.end()) continue;
        lua_pushnumber(L, key++);
        toluafix_pushusertype_ccobject(L, static_cast<int>(ref->_ID), &ref->_luaID, static_cast<void*>(ref),
                                       it->second.c_str());
        lua_rawset(L, -3);
    }
}

// A table from the map's keys to its non-null values whose exact class is
// registered, in the map's own order.
template <class T>
void pushObjectMap(lua_State* L, const Map<std::string, T*>& items) {
    lua_createtable(L, 0, 0);
    for (const auto& entry : items) {
        T* item = entry.second;
        if (!item) continue;
        Ref* ref = item;
        auto it = g_luaType.find(typeid(*ref).name());
        if (it == g_luaType.end()) continue;
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        toluafix_pushusertype_ccobject(L, static_cast<int>(ref->_ID), &ref->_luaID, static_cast<void*>(ref),
                                       it->second.c_str());
        lua_rawset(L, -3);
    }
}

// Elements 1..#t of the table at `lo`: values that are not userdata, and
// userdata of destroyed objects, are skipped; a live object of a class that
// is not `elementType` (or derived from it) refuses the whole array, so such
// an object never reaches the engine as an element.
bool isUserdataOf(lua_State* L, int lo, const char* luaType);

template <class T>
bool toObjectVector(lua_State* L, int lo, Vector<T*>* out, const char* elementType) {
    if (lua_gettop(L) < lo || !lua_istable(L, lo)) return false;
    size_t n = lua_objlen(L, lo);
    for (size_t i = 1; i <= n; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i));
        lua_gettable(L, lo);
        bool keep = false;
        void* ptr = nullptr;
        if (lua_isuserdata(L, -1) && !lua_islightuserdata(L, -1)) {
            ptr = tolua_tousertype(L, -1, nullptr);
            if (ptr) {
                if (!isUserdataOf(L, lua_gettop(L), elementType)) {
                    lua_pop(L, 1);
                    return false;
                }
                keep = true;
            }
        }
        lua_pop(L, 1);
        if (keep) out->pushBack(static_cast<T*>(ptr));
    }
    return true;
}

// The object of the userdata at index 1 when Lua owns it (the constructor
// handed it to the collector) and it is of `luaType`'s class; the userdata
// is emptied and the ownership dropped first, so it is handed out at most
// once. Null for anything else: a second call, another class, no argument.
void* takeCollected(lua_State* L, const char* luaType);

// Collector of plain classes made by their Lua constructor: the object was
// made with new, so it goes with delete (the runtime's default would free()).
template <class T>
int collect(lua_State* L, const char* luaType) {
    delete static_cast<T*>(takeCollected(L, luaType));
    return 0;
}

// Registration helpers: both type maps, and the drop of cached type lookups.
void recordClass(const char* typeName, const char* classKey, const char* luaType);

}  // namespace bindings
}  // namespace cairn

// The names hand-written bindings use for object arrays.
template <class T>
void ccvector_to_luaval(lua_State* L, const cairn::Vector<T*>& items) {
    cairn::bindings::pushObjectVector(L, items);
}
template <class T>
bool luaval_to_ccvector(lua_State* L, int lo, cairn::Vector<T*>* out, const char* elementType) {
    return cairn::bindings::toObjectVector(L, lo, out, elementType);
}
template <class T>
void ccmap_string_key_to_luaval(lua_State* L, const cairn::Map<std::string, T*>& items) {
    cairn::bindings::pushObjectMap(L, items);
}
