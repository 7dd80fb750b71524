// Names from an earlier generation of the scripting interface: the global
// classes CCPoint, CCRect, CCSize, CCArray and CCString, the old labels, the
// matrix-stack functions named after the old math library, and a cast that
// also takes the old "CC" type names.
#include "scripting/lua-bindings/manual/lua_cairn_deprecated.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "base/Mat4.h"
#include "core/CCArray.h"
#include "core/CCString.h"
#include "director/ccDeprecated.h"
#include "scripting/lua-bindings/manual/LuaBindingFamily.h"
#include "scripting/lua-bindings/manual/LuaManualSupport.h"
#include "scripting/lua-bindings/manual/LuaModuleOpeners.h"
#include "base/MathBase.h"

namespace cairn {
namespace deprecated_manual {

// Capacity is only a hint to the array; a script's number must not make it
// ask for gigabytes.
constexpr double kMaxCapacity = 1 << 20;

// Raises tolua++'s argument-type message for argument `lo`, expecting `type`.
int argumentError(lua_State* L, const char* name, int lo, const char* type) {
    tolua_Error err{};
    err.index = lo;
    // Zero marks the value at the index itself as the mismatch, not the elements of an array found
    // there.
    err.array = 0;
    err.type = type;
    // The leading "#f" is read by tolua_error as a function-argument message: it then takes the
    // index and the expected type from err and works out the given type itself.
    const std::string text = std::string("#ferror in function '") + name + "'.";
    tolua_error(L, text.c_str(), &err);
    // tolua_error raises a Lua error, so the value is there to let callers write "return
    // argumentError(...)" in a function that returns int.
    return 0;
}

// For a receiver that passed the type test of Args::self but whose userdata holds a null pointer.
// The text has no leading "#", so tolua_error prints it as plain text and needs no tolua_Error.
int invalidSelf(lua_State* L, const char* name) {
    const std::string text = std::string("invalid 'self' in function '") + name + "'";
    tolua_error(L, text.c_str(), nullptr);
    return 0;
}

// The argument tests of one call, in order; the first failure is raised.
class Args {
public:
    // The name is kept as a pointer, not copied, so it must outlive the object; the callers pass
    // string literals.
    Args(lua_State* L, const char* name) : _L(L), _name(name) {}

    // Each test returns the object so that tests can be chained, and does nothing once one has
    // failed. This one checks the type but not the pointer inside; the SELF macros test that
    // afterwards and report it through invalidSelf.
    Args& self(const char* luaType) {
        if (_bad == 0 && !(lua_type(_L, 1) == LUA_TUSERDATA && bindings::isUserdataOf(_L, 1, luaType)))
            fail(1, luaType);
        return *this;
    }
    // For calls on the class itself, such as CCArray:create(), where argument 1 is the class table
    // and not an instance.
    Args& classTable(const char* luaType) {
        tolua_Error err{};
        // The details tolua writes to err are dropped; fail() records what raise() will report.
        if (_bad == 0 && !tolua_isusertable(_L, 1, luaType, 0, &err)) fail(1, luaType);
        return *this;
    }
    // A live engine object of `luaType` (or derived).
    Args& object(int lo, const char* luaType) {
        // Nil is refused as well, since its type is not userdata. After this test passes, callers
        // use the pointer at that index without a further null check.
        if (_bad == 0 && !(lua_type(_L, lo) == LUA_TUSERDATA && bindings::isUserdataOf(_L, lo, luaType) &&
                           tolua_tousertype(_L, lo, nullptr)))
            fail(lo, luaType);
        return *this;
    }
    Args& number(int lo) {
        // Compares the exact type, so the string "3" is refused here although Lua could convert
        // it.
        if (_bad == 0 && lua_type(_L, lo) != LUA_TNUMBER) fail(lo, "number");
        return *this;
    }
    Args& string(int lo) {
        // lua_isstring is also true for numbers, so 5 passes and is later read as "5".
        if (_bad == 0 && !lua_isstring(_L, lo)) fail(lo, "string");
        return *this;
    }
    Args& optionalBoolean(int lo) {
        // A missing argument and an explicit nil both pass; 0 or "false" does not, as neither is a
        // boolean.
        if (_bad == 0 && !lua_isnoneornil(_L, lo) && !lua_isboolean(_L, lo)) fail(lo, "boolean");
        return *this;
    }
    Args& table(int lo) {
        if (_bad == 0 && !lua_istable(_L, lo)) fail(lo, "table");
        return *this;
    }
    Args& none(int lo) {
        // Goes by the stack height, so even a trailing nil counts: array:count(nil) has height 2
        // and fails none(2).
        if (_bad == 0 && lua_gettop(_L) >= lo) fail(lo, "[no object]");
        return *this;
    }
    bool ok() const { return _bad == 0; }
    // Meant for use after ok() gave false; before a failure there is no argument index to report.
    int raise() { return argumentError(_L, _name, _bad, _type); }

private:
    // Overwrites without looking, so the tests check _bad == 0 before calling it; that check is
    // what keeps the first failure.
    void fail(int lo, const char* type) {
        _bad = lo;
        _type = type;
    }
    lua_State* _L;
    const char* _name;
    // The index of the failed argument, and the state of the chain at once: 0 means no failure,
    // which works because Lua arguments are counted from 1.
    int _bad = 0;
    const char* _type = "";
};

// Truncated to 32 bits as the old interface did: a negative index names no
// element (it wraps past the end), where a saturating conversion would
// turn it into the first.
unsigned int indexAt(lua_State* L, int lo) {
    // -1 gives 4294967295, which the callers' comparison with count() then refuses. -0.5 is below
    // zero too and gives the same, not element 0.
    const lua_Number v = lua_tonumber(L, lo);
    return v < 0 ? UINT32_MAX : manual::toUnsigned(v);
}
// The cleanup flag of the removing and replacing calls: left out or nil, it counts as true, and
// the element is then not handed to the pool.
bool flagAt(lua_State* L, int lo) { return lua_isnoneornil(L, lo) ? true : lua_toboolean(L, lo) != 0; }

// An object the array lets go of without releasing it: in a script nobody
// could take over that reference, so the pool takes it and the object lives
// to the end of the frame (a script keeps it with retain).
void handToPool(Ref* object) {
    // Null is accepted, so callers can pass the result of an element lookup straight on.
    if (!object) return;
    // The retain pays for the release the pool makes later; without it the pool would take away a
    // reference that belongs to someone else. Call this before the array drops the object, while
    // the array's own reference still keeps it alive.
    object->retain();
    object->autorelease();
}

void pushArray(lua_State* L, __Array* array) { bindings::pushObject(L, "CCArray", array); }
void pushString(lua_State* L, __String* str) { bindings::pushObject(L, "CCString", str); }

// ---- CCPoint, CCRect, CCSize: tables made from numbers

template <int N>
int valueNew(lua_State* L, const char* luaType, void (*push)(lua_State*, const float*)) {
    tolua_Error err{};
    // Four slots fit the largest user, CCRect with N = 4. The zeros are what the form without
    // arguments pushes.
    float v[4] = {0, 0, 0, 0};
    if (tolua_isusertable(L, 1, luaType, 0, &err)) {
        bool numbers = true;
        // The numbers start at index 2, after the class table. For CCPoint(3, 4) the loop tests
        // indexes 2 and 3, and the next test wants index 4 to be absent, so a third number is
        // refused.
        for (int i = 0; i < N && numbers; ++i) numbers = tolua_isnumber(L, 2 + i, 0, &err) != 0;
        if (numbers && tolua_isnoobj(L, 2 + N, &err)) {
            // Converted after the whole list has passed, so v still holds zeros if the empty form
            // is tried next.
            for (int i = 0; i < N; ++i) v[i] = static_cast<float>(lua_tonumber(L, 2 + i));
            push(L, v);
            return 1;
        }
        // The empty form: CCPoint() gives a point at 0, 0. CCPoint(3) fits neither form and falls
        // through to the error.
        if (tolua_isnoobj(L, 2, &err)) {
            push(L, v);
            return 1;
        }
    }
    // Names argument 2 if anything follows the class table, otherwise the receiver.
    return argumentError(L, "new", lua_gettop(L) >= 2 ? 2 : 1, luaType);
}

// The pushers get the four-element array whatever N is; point and size read the first two values,
// the rect reads x, y, width and height.
void pushPoint(lua_State* L, const float* v) { vec2_to_luaval(L, Vec2(v[0], v[1])); }
void pushRect(lua_State* L, const float* v) { rect_to_luaval(L, Rect(v[0], v[1], v[2], v[3])); }
void pushSize(lua_State* L, const float* v) { size_to_luaval(L, Size(v[0], v[1])); }

int pointNew(lua_State* L) { return valueNew<2>(L, "CCPoint", pushPoint); }
int rectNew(lua_State* L) { return valueNew<4>(L, "CCRect", pushRect); }
int sizeNew(lua_State* L) { return valueNew<2>(L, "CCSize", pushSize); }

// ---- CCArray

#define CAIRN_CCARRAY_SELF(fn, ...)                                       \
    Args args(L, fn);                                                     \
    args.self("CCArray") __VA_ARGS__;                                     \
    if (!args.ok()) return args.raise();                                  \
    auto* array = static_cast<__Array*>(tolua_tousertype(L, 1, nullptr)); \
    if (!array) return invalidSelf(L, fn)

int arrayCreate(lua_State* L) {
    Args args(L, "create");
    if (!args.classTable("CCArray").none(2).ok()) return args.raise();
    pushArray(L, __Array::create());
    return 1;
}
int arrayCreateWithObject(lua_State* L) {
    Args args(L, "createWithObject");
    if (!args.classTable("CCArray").object(2, "cc.Ref").none(3).ok()) return args.raise();
    // The object test above has already shown this pointer to be non-null.
    pushArray(L, __Array::createWithObject(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}
int arrayCreateWithArray(lua_State* L) {
    Args args(L, "createWithArray");
    if (!args.classTable("CCArray").object(2, "CCArray").none(3).ok()) return args.raise();
    pushArray(L, __Array::createWithArray(static_cast<__Array*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}
int arrayCreateWithCapacity(lua_State* L) {
    Args args(L, "createWithCapacity");
    if (!args.classTable("CCArray").number(2).none(3).ok()) return args.raise();
    // A negative capacity wraps to a huge one in 32 bits: refused as well.
    if (!bindings::inRange(L, 2, 0, kMaxCapacity))
        return bindings::outOfRange(L, "CCArray:createWithCapacity", 1, 0, kMaxCapacity);
    // The number lies between 0 and 1048576 here, so the narrowing to 32 bits and the cast to
    // ssize_t lose no high bits.
    pushArray(L, __Array::createWithCapacity(static_cast<ssize_t>(manual::toUnsigned(lua_tonumber(L, 2)))));
    return 1;
}
int arrayCreateWithContentsOfFile(lua_State* L) {
    Args args(L, "createWithContentsOfFile");
    if (!args.classTable("CCArray").string(2).none(3).ok()) return args.raise();
    pushArray(L, __Array::createWithContentsOfFile(manual::toString(L, 2)));
    return 1;
}
int arrayCount(lua_State* L) {
    // The macro declares both args and array in this function and returns from it when a test
    // fails. Its second argument starts with a dot because it continues the chain:
    // args.self("CCArray").none(2).
    CAIRN_CCARRAY_SELF("count", .none(2));
    lua_pushnumber(L, static_cast<lua_Number>(array->count()));
    return 1;
}
int arrayCapacity(lua_State* L) {
    CAIRN_CCARRAY_SELF("capacity", .none(2));
    lua_pushnumber(L, static_cast<lua_Number>(array->capacity()));
    return 1;
}
int arrayIndexOfObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("indexOfObject", .object(2, "cc.Ref").none(3));
    const ssize_t i = array->indexOfObject(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr)));
    // Goes through 32 bits unsigned, so an index of -1 reaches the script as 4294967295. Scripts
    // that compare with that number depend on the inner cast.
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<uint32_t>(i)));
    return 1;
}
int arrayObjectAtIndex(lua_State* L) {
    CAIRN_CCARRAY_SELF("objectAtIndex", .number(2).none(3));
    bindings::pushObject(L, "cc.Ref", array->objectAtIndex(static_cast<ssize_t>(indexAt(L, 2))));
    return 1;
}
int arrayLastObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("lastObject", .none(2));
    bindings::pushObject(L, "cc.Ref", array->lastObject());
    return 1;
}
int arrayRandomObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("randomObject", .none(2));
    bindings::pushObject(L, "cc.Ref", array->randomObject());
    return 1;
}
int arrayIsEqualToArray(lua_State* L) {
    CAIRN_CCARRAY_SELF("isEqualToArray", .object(2, "CCArray").none(3));
    lua_pushboolean(L, array->isEqualToArray(static_cast<__Array*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}
int arrayContainsObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("containsObject", .object(2, "cc.Ref").none(3));
    lua_pushboolean(L, array->containsObject(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}
int arrayAddObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("addObject", .object(2, "cc.Ref").none(3));
    array->addObject(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}
int arrayAddObjectsFromArray(lua_State* L) {
    CAIRN_CCARRAY_SELF("addObjectsFromArray", .object(2, "CCArray").none(3));
    array->addObjectsFromArray(static_cast<__Array*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}
int arrayInsertObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("insertObject", .object(2, "cc.Ref").number(3).none(4));
    // The index may equal the count, which inserts at the end: with three elements 3 is accepted
    // and 4 is refused. A negative number has become 4294967295 and is refused too.
    const unsigned int index = indexAt(L, 3);
    if (index > static_cast<size_t>(array->count()))
        return argumentError(L, "insertObject", 3, "index within the array");
    array->insertObject(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr)), static_cast<ssize_t>(index));
    return 0;
}
int arrayRemoveLastObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("removeLastObject", .optionalBoolean(2).none(3));
    // Must come before the removal, while lastObject() still gives the element that is about to
    // go.
    if (!flagAt(L, 2)) handToPool(array->lastObject());
    // The array is told to clean up whatever the script's flag says. A false flag is carried out
    // by the extra reference from handToPool instead, so the element outlives the array's release.
    array->removeLastObject(true);
    return 0;
}
int arrayRemoveObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("removeObject", .object(2, "cc.Ref").optionalBoolean(3).none(4));
    auto* object = static_cast<Ref*>(tolua_tousertype(L, 2, nullptr));
    // An object that is not in the array is not put in the pool, as there is no reference of the
    // array's to replace.
    if (!flagAt(L, 3) && array->containsObject(object)) handToPool(object);
    array->removeObject(object, true);
    return 0;
}
int arrayRemoveObjectAtIndex(lua_State* L) {
    CAIRN_CCARRAY_SELF("removeObjectAtIndex", .number(2).optionalBoolean(3).none(4));
    const unsigned int index = indexAt(L, 2);
    // Stricter than insertObject, because an element must exist at the index: with three elements
    // 2 is the last one accepted.
    if (index >= static_cast<size_t>(array->count()))
        return argumentError(L, "removeObjectAtIndex", 2, "index within the array");
    // The element is looked up by index, so this has to run before the removal shifts the ones
    // behind it.
    if (!flagAt(L, 3)) handToPool(array->objectAtIndex(static_cast<ssize_t>(index)));
    array->removeObjectAtIndex(static_cast<ssize_t>(index), true);
    return 0;
}
int arrayRemoveObjectsInArray(lua_State* L) {
    CAIRN_CCARRAY_SELF("removeObjectsInArray", .object(2, "CCArray").none(3));
    array->removeObjectsInArray(static_cast<__Array*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}
int arrayRemoveAllObjects(lua_State* L) {
    CAIRN_CCARRAY_SELF("removeAllObjects", .none(2));
    array->removeAllObjects();
    return 0;
}
// Takes no cleanup flag, unlike removeObject: a third argument is an error, and the object is not
// handed to the pool.
int arrayFastRemoveObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("fastRemoveObject", .object(2, "cc.Ref").none(3));
    array->fastRemoveObject(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}
int arrayFastRemoveObjectAtIndex(lua_State* L) {
    CAIRN_CCARRAY_SELF("fastRemoveObjectAtIndex", .number(2).none(3));
    const unsigned int index = indexAt(L, 2);
    if (index >= static_cast<size_t>(array->count()))
        return argumentError(L, "fastRemoveObjectAtIndex", 2, "index within the array");
    array->fastRemoveObjectAtIndex(static_cast<ssize_t>(index));
    return 0;
}
int arrayExchangeObject(lua_State* L) {
    CAIRN_CCARRAY_SELF("exchangeObject", .object(2, "cc.Ref").object(3, "cc.Ref").none(4));
    array->exchangeObject(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr)),
                          static_cast<Ref*>(tolua_tousertype(L, 3, nullptr)));
    return 0;
}
int arrayExchangeObjectAtIndex(lua_State* L) {
    CAIRN_CCARRAY_SELF("exchangeObjectAtIndex", .number(2).number(3).none(4));
    const unsigned int a = indexAt(L, 2), b = indexAt(L, 3);
    const auto count = static_cast<size_t>(array->count());
    // Both indexes are tested before anything moves, so a refused call leaves the order as it was,
    // and the error names the argument at fault.
    if (a >= count) return argumentError(L, "exchangeObjectAtIndex", 2, "index within the array");
    if (b >= count) return argumentError(L, "exchangeObjectAtIndex", 3, "index within the array");
    array->exchangeObjectAtIndex(static_cast<ssize_t>(a), static_cast<ssize_t>(b));
    return 0;
}
int arrayReverseObjects(lua_State* L) {
    CAIRN_CCARRAY_SELF("reverseObjects", .none(2));
    array->reverseObjects();
    return 0;
}
int arrayReduceMemoryFootprint(lua_State* L) {
    CAIRN_CCARRAY_SELF("reduceMemoryFootprint", .none(2));
    array->reduceMemoryFootprint();
    return 0;
}
int arrayReplaceObjectAtIndex(lua_State* L) {
    // The flag sits at index 4 here, since the new object takes index 3.
    CAIRN_CCARRAY_SELF("replaceObjectAtIndex", .number(2).object(3, "cc.Ref").optionalBoolean(4).none(5));
    const unsigned int index = indexAt(L, 2);
    if (index >= static_cast<size_t>(array->count()))
        return argumentError(L, "replaceObjectAtIndex", 2, "index within the array");
    // Concerns the old element, so it has to be fetched before the new object takes its place.
    if (!flagAt(L, 4)) handToPool(array->objectAtIndex(static_cast<ssize_t>(index)));
    array->replaceObjectAtIndex(static_cast<ssize_t>(index), static_cast<Ref*>(tolua_tousertype(L, 3, nullptr)), true);
    return 0;
}

#undef CAIRN_CCARRAY_SELF

// ---- CCString

#define CAIRN_CCSTRING_SELF(fn, ...)                                     \
    Args args(L, fn);                                                    \
    args.self("CCString") __VA_ARGS__;                                   \
    if (!args.ok()) return args.raise();                                 \
    auto* str = static_cast<__String*>(tolua_tousertype(L, 1, nullptr)); \
    if (!str) return invalidSelf(L, fn)

int stringIntValue(lua_State* L) {
    CAIRN_CCSTRING_SELF("intValue", .none(2));
    lua_pushnumber(L, str->intValue());
    return 1;
}
int stringUintValue(lua_State* L) {
    CAIRN_CCSTRING_SELF("uintValue", .none(2));
    lua_pushnumber(L, str->uintValue());
    return 1;
}
int stringFloatValue(lua_State* L) {
    CAIRN_CCSTRING_SELF("floatValue", .none(2));
    lua_pushnumber(L, str->floatValue());
    return 1;
}
int stringDoubleValue(lua_State* L) {
    CAIRN_CCSTRING_SELF("doubleValue", .none(2));
    lua_pushnumber(L, str->doubleValue());
    return 1;
}
int stringBoolValue(lua_State* L) {
    CAIRN_CCSTRING_SELF("boolValue", .none(2));
    lua_pushboolean(L, str->boolValue());
    return 1;
}
int stringGetCString(lua_State* L) {
    CAIRN_CCSTRING_SELF("getCString", .none(2));
    lua_pushstring(L, str->getCString());
    return 1;
}
int stringLength(lua_State* L) {
    CAIRN_CCSTRING_SELF("length", .none(2));
    lua_pushnumber(L, str->length());
    return 1;
}
int stringCompare(lua_State* L) {
    // Numbers pass the string test, so compare(5) compares with the text "5".
    CAIRN_CCSTRING_SELF("compare", .string(2).none(3));
    lua_pushnumber(L, str->compare(lua_tostring(L, 2)));
    return 1;
}
int stringIsEqual(lua_State* L) {
    // Accepts any cc.Ref, not just a CCString; what counts as equal is left to the string's
    // isEqual.
    CAIRN_CCSTRING_SELF("isEqual", .object(2, "cc.Ref").none(3));
    lua_pushboolean(L, str->isEqual(static_cast<Ref*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}
int stringCreate(lua_State* L) {
    Args args(L, "create");
    if (!args.classTable("CCString").string(2).none(3).ok()) return args.raise();
    size_t length = 0;
    // Read with its length, so zero bytes inside the Lua string are kept. A number is turned into
    // a string in its stack slot, and bytes stays valid while that value is on the stack.
    const char* bytes = lua_tolstring(L, 2, &length);
    pushString(L, __String::create(std::string(bytes, length)));
    return 1;
}
// The length may not reach past the Lua string.
int stringCreateWithData(lua_State* L) {
    Args args(L, "createWithData");
    if (!args.classTable("CCString").string(2).number(3).none(4).ok()) return args.raise();
    size_t available = 0;
    const char* bytes = lua_tolstring(L, 2, &available);
    // Written as !(wanted >= 0) so that NaN is refused too, which wanted < 0 would let through.
    // For "abc" the lengths 0 to 3 are accepted and 4 is an error.
    const double wanted = lua_tonumber(L, 3);
    if (!(wanted >= 0) || wanted > static_cast<double>(available))
        return argumentError(L, "createWithData", 3, "length within the string");
    pushString(L, __String::createWithData(reinterpret_cast<const unsigned char*>(bytes), cairn::saturatingCast<size_t>(wanted)));
    return 1;
}
int stringCreateWithContentsOfFile(lua_State* L) {
    Args args(L, "createWithContentsOfFile");
    if (!args.classTable("CCString").string(2).none(3).ok()) return args.raise();
    pushString(L, __String::createWithContentsOfFile(manual::toString(L, 2)));
    return 1;
}

#undef CAIRN_CCSTRING_SELF

// ---- kmGL

int glPushMatrix(lua_State* L) {
    // The kmGL functions are plain globals without a receiver, so their arguments start at index 1
    // and none(1) means no argument at all.
    Args args(L, "kmGLPushMatrix");
    if (!args.none(1).ok()) return args.raise();
    kmGLPushMatrix();
    return 0;
}
int glPopMatrix(lua_State* L) {
    Args args(L, "kmGLPopMatrix");
    if (!args.none(1).ok()) return args.raise();
    kmGLPopMatrix();
    return 0;
}
int glTranslatef(lua_State* L) {
    Args args(L, "kmGLTranslatef");
    if (!args.number(1).number(2).number(3).none(4).ok()) return args.raise();
    kmGLTranslatef(static_cast<float>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)),
                   static_cast<float>(lua_tonumber(L, 3)));
    return 0;
}
// The matrix has 16 elements; a longer table's rest is not read.
int glLoadMatrix(lua_State* L) {
    Args args(L, "kmGLLoadMatrix");
    if (!args.table(1).none(2).ok()) return args.raise();
    // A table shorter than 16 leaves the remaining elements as in the identity matrix: {2} changes
    // m[0] to 2 and nothing else.
    Mat4 matrix = Mat4::IDENTITY;
    const size_t n = std::min<size_t>(lua_objlen(L, 1), 16);
    for (size_t i = 0; i < n; ++i) {
        // Lua counts from 1 and the matrix from 0: entry 1 goes to m[0], entry 16 to m[15]. The
        // raw read skips metamethods.
        lua_rawgeti(L, 1, static_cast<int>(i + 1));
        if (lua_type(L, -1) != LUA_TNUMBER) {
            lua_pop(L, 1);
            // Raised before kmGLLoadMatrix is called, so a bad entry has no effect on the current
            // matrix.
            return argumentError(L, "kmGLLoadMatrix", 1, "table of numbers");
        }
        matrix.m[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    kmGLLoadMatrix(&matrix);
    return 0;
}

// ---- the cast

// Whether the class `luaType` is `target` or derives from it.
bool classDerivesFrom(const char* luaType, const char* target) {
    // Starts with the class itself, so a class counts as derived from itself, and then follows the
    // base links until there is none.
    for (const bindings::ClassSlot* s = &bindings::classSlot(luaType); s; s = s->base) {
        if (s->luaType == target) return true;
    }
    return false;
}

// A cast checked against what the object is: a userdata already of the
// target class (or derived) comes back as it is; an engine object whose own
// class is the target or derives from it comes back typed by that class.
// Anything else gives nil: retyping a userdata as a class its object is not
// would hand the wrong methods a pointer they would misread.
int checkedCast(lua_State* L, const char* target) {
    // A first argument that is not userdata, such as nil or a table, gives nil and not an error.
    // An empty target can come from cast(), when the name is just "CC" and nothing is left after
    // the prefix.
    if (lua_type(L, 1) != LUA_TUSERDATA || !target || !*target) {
        lua_pushnil(L);
        return 1;
    }
    void* ptr = tolua_tousertype(L, 1, nullptr);
    // Pushes the registry entry under the target name, which is nil for a class that was not
    // registered. It is popped either way, so the stack is level again before the result is
    // pushed.
    luaL_getmetatable(L, target);
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!ptr || !registered) {
        lua_pushnil(L);
        return 1;
    }
    if (bindings::isUserdataOf(L, 1, target)) {
        // Hands back the same userdata, so it still compares equal in the script and keeps a more
        // derived type if it has one.
        lua_pushvalue(L, 1);
        return 1;
    }
    // The cast to Ref* is valid just for userdata known to be a cc.Ref; the pointer of another
    // kind of userdata must not reach it.
    if (bindings::isUserdataOf(L, 1, "cc.Ref")) {
        auto* object = static_cast<Ref*>(ptr);
        // May be null, which is tested next and ends in nil like a class that does not derive from
        // the target.
        const char* own = getLuaTypeName(object, nullptr);
        if (own && classDerivesFrom(own, target)) {
            bindings::pushObject(L, own, object);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

// Finds the kept names anywhere in the string, not just at its start, so "CCPointArray" would
// match as well. Matching names keep their "CC", because classes such as CCArray are registered
// under the full name.
bool isOldValueName(const std::string& name) {
    for (const char* kept : {"CCBAnimationManager", "CCString", "CCPoint", "CCRect", "CCSize", "CCArray"})
        if (name.find(kept) != std::string::npos) return true;
    return false;
}

int cast(lua_State* L) {
    std::string name = manual::toString(L, 2);
    if (name.compare(0, 2, "CC") == 0 && !isOldValueName(name)) return checkedCast(L, name.substr(2).c_str());
    // Reached by names without the "CC" prefix and by the kept ones. A name listed in g_typeCast
    // is replaced by its entry; another is used as it was given.
    auto it = g_typeCast.find(name);
    if (it != g_typeCast.end()) name = it->second;
    return checkedCast(L, name.c_str());
}

}  // namespace deprecated_manual
}  // namespace cairn

int register_all_cairn_deprecated(lua_State* L) {
    if (!L) return 0;
    namespace dm = cairn::deprecated_manual;
    // Has to come first: it sets up the registry tables that the type registrations below write
    // to.
    tolua_open(L);
    tolua_usertype(L, "CCPoint");
    tolua_usertype(L, "CCRect");
    tolua_usertype(L, "CCSize");
    // Registered because CCArray names it as its base class further down.
    tolua_usertype(L, "CCObject");
    tolua_usertype(L, "CCArray");
    tolua_usertype(L, "CCString");
    tolua_module(L, nullptr, 0);
    // A null name opens the global table, so the classes and the kmGL functions below become
    // globals. It stays open until the last tolua_endmodule.
    tolua_beginmodule(L, nullptr);
    // The value classes make plain tables, so nothing of theirs is ever
    // collected: no collector.
    const struct {
        const char* name;
        lua_CFunction make;
    } values[] = {{"CCPoint", dm::pointNew}, {"CCRect", dm::rectNew}, {"CCSize", dm::sizeNew}};
    for (const auto& v : values) {
        tolua_cclass(L, v.name, v.name, "", nullptr);
        tolua_beginmodule(L, v.name);
        // One constructor under three names: ".call" is what tolua++ looks up when the class table
        // is called, so CCPoint(1, 2) and CCPoint:new(1, 2) take the same path. In both the class
        // table arrives as argument 1, as valueNew expects.
        tolua_function(L, "new", v.make);
        tolua_function(L, "new_local", v.make);
        tolua_function(L, ".call", v.make);
        tolua_endmodule(L);
        cairn::bindings::recordClassSlot(L, v.name, "");
    }

    tolua_cclass(L, "CCArray", "CCArray", "CCObject", nullptr);
    tolua_beginmodule(L, "CCArray");
    const luaL_Reg arrayFunctions[] = {
        {"create", dm::arrayCreate},
        {"createWithObject", dm::arrayCreateWithObject},
        {"createWithArray", dm::arrayCreateWithArray},
        {"createWithCapacity", dm::arrayCreateWithCapacity},
        {"createWithContentsOfFile", dm::arrayCreateWithContentsOfFile},
        {"count", dm::arrayCount},
        {"capacity", dm::arrayCapacity},
        {"indexOfObject", dm::arrayIndexOfObject},
        {"objectAtIndex", dm::arrayObjectAtIndex},
        {"lastObject", dm::arrayLastObject},
        {"randomObject", dm::arrayRandomObject},
        {"isEqualToArray", dm::arrayIsEqualToArray},
        {"containsObject", dm::arrayContainsObject},
        {"addObject", dm::arrayAddObject},
        {"addObjectsFromArray", dm::arrayAddObjectsFromArray},
        {"insertObject", dm::arrayInsertObject},
        {"removeLastObject", dm::arrayRemoveLastObject},
        {"removeObject", dm::arrayRemoveObject},
        {"removeObjectAtIndex", dm::arrayRemoveObjectAtIndex},
        {"removeObjectsInArray", dm::arrayRemoveObjectsInArray},
        {"removeAllObjects", dm::arrayRemoveAllObjects},
        {"fastRemoveObject", dm::arrayFastRemoveObject},
        {"fastRemoveObjectAtIndex", dm::arrayFastRemoveObjectAtIndex},
        {"exchangeObject", dm::arrayExchangeObject},
        {"exchangeObjectAtIndex", dm::arrayExchangeObjectAtIndex},
        {"reverseObjects", dm::arrayReverseObjects},
        {"reduceMemoryFootprint", dm::arrayReduceMemoryFootprint},
        {"replaceObjectAtIndex", dm::arrayReplaceObjectAtIndex},
    };
    // tolua_function writes to the table on top of the stack, so this loop must stay between the
    // begin and end calls of CCArray.
    for (const luaL_Reg& f : arrayFunctions) tolua_function(L, f.name, f.func);
    tolua_endmodule(L);
    cairn::bindings::recordClassSlot(L, "CCArray", "");

    tolua_cclass(L, "CCString", "CCString", "cc.Ref", nullptr);
    tolua_beginmodule(L, "CCString");
    const luaL_Reg stringFunctions[] = {
        {"intValue", dm::stringIntValue},
        {"uintValue", dm::stringUintValue},
        {"floatValue", dm::stringFloatValue},
        {"doubleValue", dm::stringDoubleValue},
        {"boolValue", dm::stringBoolValue},
        {"getCString", dm::stringGetCString},
        {"length", dm::stringLength},
        {"compare", dm::stringCompare},
        {"isEqual", dm::stringIsEqual},
        {"create", dm::stringCreate},
        {"createWithData", dm::stringCreateWithData},
        {"createWithContentsOfFile", dm::stringCreateWithContentsOfFile},
    };
    for (const luaL_Reg& f : stringFunctions) tolua_function(L, f.name, f.func);
    tolua_endmodule(L);
    // Names the same base as tolua_cclass above; keep the two alike. classDerivesFrom follows this
    // record, and so finds cc.Ref when it starts from CCString.
    cairn::bindings::recordClassSlot(L, "CCString", "cc.Ref");
    // Elements taken out of an array come back as what they are.
    g_luaType[typeid(cairn::__Array).name()] = "CCArray";
    g_luaType[typeid(cairn::__String).name()] = "CCString";
    // Reports the change to g_luaType, so it has to stay after both entries have been written.
    toluafix_luaTypeChanged();

    // Called while the global table is still the open module on the stack.
    register_cairn_deprecated_labels(L);

    // Registered outside any class, which is why their argument tests start at index 1.
    tolua_function(L, "kmGLPushMatrix", dm::glPushMatrix);
    tolua_function(L, "kmGLTranslatef", dm::glTranslatef);
    tolua_function(L, "kmGLPopMatrix", dm::glPopMatrix);
    tolua_function(L, "kmGLLoadMatrix", dm::glLoadMatrix);
    // Closes the global module opened near the top and balances its tolua_beginmodule.
    tolua_endmodule(L);
    return 0;
}

// Puts the checked cast above in place of tolua.cast. It needs the global table "tolua" to exist
// already; if that is not a table, nothing is changed and no error is raised.
int register_all_cairn_manual_deprecated(lua_State* L) {
    if (!L) return 0;
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "cast");
        lua_pushcfunction(L, cairn::deprecated_manual::cast);
        // With the key and the function pushed, the tolua table is at -3. The call removes both,
        // leaving the table on top.
        lua_rawset(L, -3);
    }
    // Removes what lua_getglobal pushed, whether it was a table or not.
    lua_pop(L, 1);
    return 0;
}
