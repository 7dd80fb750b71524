/*
 * Moves engine values between C++ and the Lua stack. The luaval_to_* readers test the argument,
 * make its index absolute where they push while reading, and report success as a bool; an argument
 * of the wrong type leaves the output as it was. The *_to_luaval writers push their result or, for
 * the record types, can fill a table the caller names. Shared helpers do the field reads and the
 * number narrowing, so defaults and ranges are decided there. Value containers are converted by a
 * recursive walk in each direction.
 */
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <new>
#include <sstream>
#include <vector>

#include "base/Log.h"
#include "base/ccUtils.h"
#include "renderer/GLProgram.h"
#include "base/MathBase.h"
#include "scripting/lua-bindings/manual/LuaDirectCalls.h"

using cairn::AffineTransform;
using cairn::BlendFunc;
using cairn::Color3B;
using cairn::Color4B;
using cairn::Color4F;
using cairn::Mat4;
using cairn::Quaternion;
using cairn::Rect;
using cairn::RecordKind;
using cairn::Size;
using cairn::Value;
using cairn::ValueMap;
using cairn::ValueMapIntKey;
using cairn::ValueVector;
using cairn::Vec2;
using cairn::Vec3;
using cairn::Vec4;

namespace {

// Pushing a key shifts what a negative index means, so readers fix it first: with 5 slots in use,
// -1 becomes 5 + (-1) + 1 = 5. Pseudo-indices, at or below LUA_REGISTRYINDEX, do not depend on the
// top and pass through unchanged.
int convAbsIndex(lua_State* L, int lo) { return (lo < 0 && lo > LUA_REGISTRYINDEX) ? lua_gettop(L) + lo + 1 : lo; }

// Works for both signs: with 3 slots in use, 4 and -4 are both beyond the top. A pseudo-index has
// a huge absolute value and so counts as beyond it too.
bool convBeyondTop(lua_State* L, int lo) { return lua_gettop(L) < std::abs(lo); }

bool convIsTable(lua_State* L, int lo) {
    tolua_Error err;
    return tolua_istable(L, lo, 0, &err) != 0;
}

bool convIsNumber(lua_State* L, int lo) {
    tolua_Error err;
    return tolua_isnumber(L, lo, 0, &err) != 0;
}

// A number argument: a Lua number is read at once; only other values (a
// numeric string) take the runtime's test.
bool convNumber(lua_State* L, int lo, double* v) {
    // On failure `*v` is left alone, so a caller's preset survives. The string "12" passes the
    // slower test and reads as 12; "abc" fails it.
    if (lua_type(L, lo) != LUA_TNUMBER && !convIsNumber(L, lo)) return false;
    *v = lua_tonumber(L, lo);
    return true;
}

// Truncation toward zero into the 64-bit range; NaN reads as 0.
int64_t convTrunc64(double d) { return cairn::saturatingCast<int64_t>(d); }

// Keeps the low 8 bits instead of clamping: 256 gives 0, 300 gives 44 and -1 gives 255.
uint8_t convByte(double d) { return static_cast<uint8_t>(static_cast<uint64_t>(convTrunc64(d)) & 0xFF); }

// Reads t[key] of the table at absolute index `t`. Nil gives `def`; any
// other non-number reads as 0.
double convField(lua_State* L, int t, const char* key, double def, bool* wasNil = nullptr) {
    // The key goes on the stack before the read, which is why `t` has to be absolute. lua_gettable
    // honours __index, so fields inherited through a metatable are found as well.
    lua_pushstring(L, key);
    lua_gettable(L, t);
    double v;
    if (lua_isnil(L, -1)) {
        v = def;
        if (wasNil) *wasNil = true;
    } else {
        // lua_tonumber also takes numeric strings, so "7" reads as 7 here, while `true` or a table
        // reads as 0.
        v = lua_tonumber(L, -1);
        if (wasNil) *wasNil = false;
    }
    lua_pop(L, 1);
    return v;
}

float convFloatField(lua_State* L, int t, const char* key, double def = 0) {
    return static_cast<float>(convField(L, t, key, def));
}

// Clamps where convByte wraps: -5 gives 0, and 5000000000 gives 4294967295.
unsigned int convUint32(double d) {
    int64_t t = convTrunc64(d);
    if (t < 0) return 0;
    if (t > UINT_MAX) return UINT_MAX;
    return static_cast<unsigned int>(t);
}

// Expects the table on top of the stack: once key and value are pushed it sits at -3, and the raw
// set pops both, leaving the table on top again.
void convSetNumber(lua_State* L, const char* key, double v) {
    lua_pushstring(L, key);
    lua_pushnumber(L, v);
    lua_rawset(L, -3);
}

// The order of the tests matters: the stack is touched after `L` is known to be non-null. Readers
// call this before their first write, so a refused argument changes nothing in the output.
bool convPrecheck(lua_State* L, int lo, const void* out) { return L && out && convIsTable(L, lo); }

// The keys of each record table, in the order its conversion sets them
// (RecordKind's order).
struct RecordKeys {
    // Number of keys in use; the remaining slots of `names` are null. Six slots fit the largest
    // record, the affine transform.
    int count;
    const char* names[6];
};
// Indexed by the numeric value of RecordKind. The assertion below compares the number of lists,
// not their order, so a new kind needs its list at the matching position.
constexpr RecordKeys kRecordKeys[] = {
    {2, {"x", "y"}},
    {3, {"x", "y", "z"}},
    {4, {"x", "y", "z", "w"}},
    {4, {"x", "y", "z", "w"}},
    {2, {"width", "height"}},
    {4, {"x", "y", "width", "height"}},
    {3, {"r", "g", "b"}},
    {4, {"r", "g", "b", "a"}},
    {4, {"r", "g", "b", "a"}},
    {2, {"src", "dst"}},
    {6, {"a", "b", "c", "d", "tx", "ty"}},
};
static_assert(std::size(kRecordKeys) == static_cast<std::size_t>(RecordKind::AffineTransform) + 1,
              "one key list per record kind");

// Writes one record's numbers, key by key, with raw sets: into the table
// at `into`, or into a new table it leaves on top.
class RecordOut {
public:
    // With `into` 0 a new table is made and stays on top for the caller. Otherwise the caller's
    // table is filled and the stack ends at the height it had. The index is made absolute because
    // add() pushes before it sets.
    RecordOut(lua_State* L, RecordKind kind, int into, bool keysAsUpvalues)
        : L_(L), keys_(kRecordKeys[static_cast<int>(kind)]), upvalues_(keysAsUpvalues) {
        if (into != 0) {
            table_ = convAbsIndex(L, into);
        } else {
            lua_createtable(L, 0, keys_.count);
            table_ = lua_gettop(L);
        }
    }
    // Values carry no key of their own: the n-th call writes the n-th key of the kind's list.
    // Callers therefore add in list order and no more than `count` values. For a Size, the first
    // call sets "width" and the second "height".
    void add(double v) {
        // An upvalue is a slot read; a key pushed by name is hashed and
        // looked up in the string table first.
        if (upvalues_)
            lua_pushvalue(L_, lua_upvalueindex(next_ + 1));
        else
            lua_pushstring(L_, keys_.names[next_]);
        // Advanced after use: `next_` counts from 0 but upvalues from 1, so the first key is
        // upvalue 1 and also names[0].
        ++next_;
        lua_pushnumber(L_, v);
        lua_rawset(L_, table_);
    }

private:
    lua_State* L_;
    const RecordKeys& keys_;
    bool upvalues_;
    int table_ = 0;
    int next_ = 0;
};

}  // namespace

bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def) {
    if (!L) return false;
    // tolua++ pushes while testing, so it needs an absolute index.
    if (lo < 0 && lo > LUA_REGISTRYINDEX) lo = lua_gettop(L) + lo + 1;
    tolua_Error err;
    // `def` is passed on to tolua++, where non-zero lets a missing argument pass as the default.
    return tolua_isusertype(L, lo, type, def, &err) != 0;
}

bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char*) {
    if (!L || !outValue) return false;
    tolua_Error err;
    // The type is tested first because lua_toboolean alone would accept too much: in Lua the
    // number 0 and the empty string both count as true.
    if (!tolua_isboolean(L, lo, 0, &err)) return false;
    *outValue = lua_toboolean(L, lo) != 0;
    return true;
}

bool luaval_to_number(lua_State* L, int lo, double* outValue, const char*) {
    return L && outValue && convNumber(L, lo, outValue);
}

// Clamps to int's range with one exception: 2147483648, one past INT_MAX, becomes INT_MIN, the int
// with the same 32 bits (0x80000000). So 2147483649 gives INT_MAX, -3000000000 gives INT_MIN and
// 2.9 gives 2.
int luanumber_to_int32(double number) {
    int64_t t = convTrunc64(number);
    if (t == 2147483648LL) return INT_MIN;
    if (t > INT_MAX) return INT_MAX;
    if (t < INT_MIN) return INT_MIN;
    return static_cast<int>(t);
}

bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char*) {
    double number = 0;
    if (!L || !outValue || !convNumber(L, lo, &number)) return false;
    *outValue = luanumber_to_int32(number);
    return true;
}

// Out-of-range numbers are clamped, not wrapped, so -1 arrives as 0 and not as 4294967295.
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char*) {
    double number = 0;
    if (!L || !outValue || !convNumber(L, lo, &number)) return false;
    *outValue = convUint32(number);
    return true;
}

bool luaval_to_ushort(lua_State* L, int lo, unsigned short* outValue, const char*) {
    double number = 0;
    if (!L || !outValue || !convNumber(L, lo, &number)) return false;
    *outValue = static_cast<unsigned short>(static_cast<uint64_t>(convTrunc64(number)) & 0xFFFF);
    return true;
}

// Wraps modulo 65536, unlike the clamping 32-bit conversions: 70000 gives 4464 and -1 gives 65535.
// The fraction is cut first, so 1.9 gives 1.
uint16_t luanumber_to_uint16(double number) {
    return static_cast<uint16_t>(static_cast<uint64_t>(convTrunc64(number)) & 0xFFFF);
}

bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char*) {
    double number = 0;
    if (!L || !outValue || !convNumber(L, lo, &number)) return false;
    *outValue = luanumber_to_uint16(number);
    return true;
}

bool luaval_to_long(lua_State* L, int lo, long* outValue, const char*) {
    double number = 0;
    if (!L || !outValue || !convNumber(L, lo, &number)) return false;
    *outValue = static_cast<long>(convTrunc64(number));
    return true;
}

bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char*) {
    double number = 0;
    if (!L || !outValue || !convNumber(L, lo, &number)) return false;
    *outValue = static_cast<ssize_t>(convTrunc64(number));
    return true;
}

// Accepts strings, numbers (as their text) and nil, which gives an empty string and still
// succeeds. A slot beyond the top is refused, so a missing argument and an explicit nil have
// different results.
bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char*) {
    if (!L || !outValue) return false;
    if (convBeyondTop(L, lo)) return false;
    if (lua_isnil(L, lo)) {
        outValue->clear();
        return true;
    }
    if (!lua_isstring(L, lo)) return false;
    // Read through a copy: lua_tolstring turns a number into a string in
    // place, which would confuse a caller walking a table.
    lua_pushvalue(L, lo);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    // Copied with its length, so embedded zero bytes survive, and before the pop: text made from a
    // number is referenced by this stack slot alone and may be collected afterwards.
    outValue->assign(s, len);
    lua_pop(L, 1);
    return true;
}

// Missing coordinates read as 0 without failing the call: {x=3} gives (3, 0), and an empty table
// gives (0, 0). The other vector readers treat missing keys the same way.
bool luaval_to_vec2(lua_State* L, int lo, Vec2* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->x = convFloatField(L, t, "x");
    outValue->y = convFloatField(L, t, "y");
    return true;
}

bool luaval_to_vec3(lua_State* L, int lo, Vec3* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->x = convFloatField(L, t, "x");
    outValue->y = convFloatField(L, t, "y");
    outValue->z = convFloatField(L, t, "z");
    return true;
}

bool luaval_to_vec4(lua_State* L, int lo, Vec4* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->x = convFloatField(L, t, "x");
    outValue->y = convFloatField(L, t, "y");
    outValue->z = convFloatField(L, t, "z");
    outValue->w = convFloatField(L, t, "w");
    return true;
}

// A missing w reads as 0, not 1, so an empty table gives (0, 0, 0, 0) and not the identity
// rotation.
bool luaval_to_quaternion(lua_State* L, int lo, Quaternion* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->x = convFloatField(L, t, "x");
    outValue->y = convFloatField(L, t, "y");
    outValue->z = convFloatField(L, t, "z");
    outValue->w = convFloatField(L, t, "w");
    return true;
}

bool luaval_to_size(lua_State* L, int lo, Size* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->width = convFloatField(L, t, "width");
    outValue->height = convFloatField(L, t, "height");
    return true;
}

// The Lua form is flat: x, y, width and height sit side by side in one table, although the C++
// record nests them in origin and size.
bool luaval_to_rect(lua_State* L, int lo, Rect* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->origin.x = convFloatField(L, t, "x");
    outValue->origin.y = convFloatField(L, t, "y");
    outValue->size.width = convFloatField(L, t, "width");
    outValue->size.height = convFloatField(L, t, "height");
    return true;
}

// Channels wrap at 256 through convByte, so a script passing 256 for full red gets 0. Fractions
// are cut: 127.9 gives 127.
bool luaval_to_color3b(lua_State* L, int lo, Color3B* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->r = convByte(convField(L, t, "r", 0));
    outValue->g = convByte(convField(L, t, "g", 0));
    outValue->b = convByte(convField(L, t, "b", 0));
    return true;
}

bool luaval_to_color4b(lua_State* L, int lo, Color4B* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->r = convByte(convField(L, t, "r", 0));
    outValue->g = convByte(convField(L, t, "g", 0));
    outValue->b = convByte(convField(L, t, "b", 0));
    // Alpha is the one channel that defaults to opaque: {r=10} gives (10, 0, 0, 255). The default
    // covers nil; a value that is present but not numeric reads as 0.
    outValue->a = convByte(convField(L, t, "a", 255));
    return true;
}

bool luaval_to_color4f(lua_State* L, int lo, Color4F* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->r = convFloatField(L, t, "r");
    outValue->g = convFloatField(L, t, "g");
    outValue->b = convFloatField(L, t, "b");
    // Unlike the byte colour, a missing alpha here reads as 0, so scripts have to give "a" for a
    // visible colour.
    outValue->a = convFloatField(L, t, "a");
    return true;
}

// Both factors go through the clamping conversion, so a negative number becomes 0. A missing key
// also gives 0.
bool luaval_to_blendfunc(lua_State* L, int lo, BlendFunc* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->src = convUint32(convField(L, t, "src", 0));
    outValue->dst = convUint32(convField(L, t, "dst", 0));
    return true;
}

// The four fields are written on each call: a key the script leaves out becomes 0 and does not
// keep the value `outValue` had.
bool luaval_to_texparams(lua_State* L, int lo, cairn::Texture2D::TexParams* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    outValue->minFilter = convUint32(convField(L, t, "minFilter", 0));
    outValue->magFilter = convUint32(convField(L, t, "magFilter", 0));
    outValue->wrapS = convUint32(convField(L, t, "wrapS", 0));
    outValue->wrapT = convUint32(convField(L, t, "wrapT", 0));
    return true;
}

// Stricter than the other record readers: each of the six keys must be present. The fields are
// written in order, so {a=1, b=0, c=0} fails at "d" with a, b and c already stored; a caller
// should not use the output after false.
bool luaval_to_affinetransform(lua_State* L, int lo, AffineTransform* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    struct Field {
        const char* key;
        float* slot;
    };
    const Field fields[] = {{"a", &outValue->a}, {"b", &outValue->b},   {"c", &outValue->c},
                            {"d", &outValue->d}, {"tx", &outValue->tx}, {"ty", &outValue->ty}};
    for (const Field& f : fields) {
        bool wasNil = false;
        double v = convField(L, t, f.key, 0, &wasNil);
        if (wasNil) return false;
        *f.slot = static_cast<float>(v);
    }
    return true;
}

bool luaval_to_mat4(lua_State* L, int lo, Mat4* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);
    // The length is checked before the first write, so a table of another size leaves the matrix
    // untouched. Past this point the call succeeds: entry i + 1 goes to m[i], and one that is not
    // numeric becomes 0.
    if (lua_objlen(L, t) != 16) return false;
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, i + 1);
        lua_gettable(L, t);
        outValue->m[i] = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
        lua_pop(L, 1);
    }
    return true;
}

namespace {

// An integer field truncated into int's range, or `def` when the key does
// not hold a number.
int convIntField(lua_State* L, int t, const char* key, int def) {
    lua_pushstring(L, key);
    lua_gettable(L, t);
    int v = def;
    // Tests the exact type, so the numeric string "24" gives `def` here, though convField would
    // read it as 24. Large numbers are clamped: 2147483648 gives INT_MAX, without the exception
    // luanumber_to_int32 makes.
    if (lua_type(L, -1) == LUA_TNUMBER) {
        int64_t n = convTrunc64(lua_tonumber(L, -1));
        v = n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : static_cast<int>(n));
    }
    lua_pop(L, 1);
    return v;
}

// Pushes t[key]; the caller pops it.
bool convPushFieldNonNil(lua_State* L, int t, const char* key) {
    // On false the stack is back at its old height, so the caller pops after true and not
    // otherwise. A field holding `false` is not nil and counts as present.
    lua_pushstring(L, key);
    lua_gettable(L, t);
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

void convSetBool(lua_State* L, const char* key, bool v) {
    lua_pushstring(L, key);
    lua_pushboolean(L, v ? 1 : 0);
    lua_rawset(L, -3);
}

// Pushed with its length, so text holding zero bytes keeps all of them. As in convSetNumber, the
// table has to be on top.
void convSetString(lua_State* L, const char* key, const std::string& v) {
    lua_pushstring(L, key);
    lua_pushlstring(L, v.data(), v.size());
    lua_rawset(L, -3);
}

}  // namespace

bool luaval_to_ttfconfig(lua_State* L, int lo, cairn::TTFConfig* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);

    lua_pushstring(L, "fontFilePath");
    lua_gettable(L, t);
    outValue->fontFilePath = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);

    // Read as an integer and then widened: a script's 24.7 gives a font size of 24.
    outValue->fontSize = static_cast<float>(convIntField(L, t, "fontSize", 0));
    outValue->glyphs = static_cast<cairn::GlyphCollection>(convIntField(L, t, "glyphs", 1));

    // The string stays alive in the table after the pop; only its pointer is
    // kept, so the text must not be released while the config is in use.
    lua_pushstring(L, "customGlyphs");
    lua_gettable(L, t);
    outValue->customGlyphs = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);

    lua_pushstring(L, "distanceFieldEnabled");
    lua_gettable(L, t);
    // Needs a real boolean: the number 1, which Lua itself treats as true, leaves the distance
    // field off.
    outValue->distanceFieldEnabled = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    lua_pop(L, 1);

    outValue->outlineSize = convIntField(L, t, "outlineSize", 0);
    return true;
}

bool luaval_to_fontdefinition(lua_State* L, int lo, cairn::FontDefinition* outValue, const char*) {
    if (!convPrecheck(L, lo, outValue)) return false;
    int t = convAbsIndex(L, lo);

    // Defaults are set before the table is read, so a struct that is used again does not keep an
    // earlier shadow, stroke or fill colour. `_dimensions` is not among them: without
    // "fontDimensions" it keeps what the caller had.
    outValue->_shadow._shadowEnabled = false;
    outValue->_stroke._strokeEnabled = false;
    outValue->_fontFillColor = Color3B(255, 255, 255);

    lua_pushstring(L, "fontName");
    lua_gettable(L, t);
    int type = lua_type(L, -1);
    // A number is accepted as a name and stored as its text. The conversion changes the copy on
    // the stack, not the value in the script's table.
    outValue->_fontName = (type == LUA_TSTRING || type == LUA_TNUMBER) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);

    outValue->_fontSize = convIntField(L, t, "fontSize", 32);
    outValue->_alignment = static_cast<cairn::TextHAlignment>(convIntField(L, t, "fontAlignmentH", 0));
    outValue->_vertAlignment = static_cast<cairn::TextVAlignment>(convIntField(L, t, "fontAlignmentV", 0));

    if (convPushFieldNonNil(L, t, "fontFillColor")) {
        // The result can be ignored: when the field is not a table nothing is written, and the
        // white set above stays.
        luaval_to_color3b(L, -1, &outValue->_fontFillColor);
        lua_pop(L, 1);
    }
    if (convPushFieldNonNil(L, t, "fontDimensions")) {
        luaval_to_size(L, -1, &outValue->_dimensions);
        lua_pop(L, 1);
    }

    // The block is entered when the key is present, even as `false`. Then the defaults below are
    // skipped, but offset, blur and opacity are still read if the script gives them.
    if (convPushFieldNonNil(L, t, "shadowEnabled")) {
        cairn::FontShadow& shadow = outValue->_shadow;
        shadow._shadowEnabled = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        if (shadow._shadowEnabled) {
            // With shadowEnabled = true and nothing else, the shadow has offset (5, 5), blur 1 and
            // opacity 1. Each key the script does give replaces its own default.
            shadow._shadowOffset = Size(5, 5);
            shadow._shadowBlur = 1;
            shadow._shadowOpacity = 1;
        }
        if (convPushFieldNonNil(L, t, "shadowOffset")) {
            luaval_to_size(L, -1, &shadow._shadowOffset);
            lua_pop(L, 1);
        }
        bool nil = false;
        double blur = convField(L, t, "shadowBlur", 0, &nil);
        // `nil` separates a missing key from an explicit 0: shadowBlur = 0 gives a blur of 0,
        // while leaving it out keeps the value already there.
        if (!nil) shadow._shadowBlur = static_cast<float>(blur);
        double opacity = convField(L, t, "shadowOpacity", 0, &nil);
        if (!nil) shadow._shadowOpacity = static_cast<float>(opacity);
    }

    if (convPushFieldNonNil(L, t, "strokeEnabled")) {
        cairn::FontStroke& stroke = outValue->_stroke;
        stroke._strokeEnabled = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        // Unlike the shadow, stroke details are read when the stroke is on; with strokeEnabled =
        // false, strokeColor and strokeSize are ignored. Switched on alone, it gets the colour (0,
        // 0, 255) and size 1.
        if (stroke._strokeEnabled) {
            stroke._strokeColor = Color3B(0, 0, 255);
            stroke._strokeSize = 1;
            if (convPushFieldNonNil(L, t, "strokeColor")) {
                luaval_to_color3b(L, -1, &stroke._strokeColor);
                lua_pop(L, 1);
            }
            bool nil = false;
            double size = convField(L, t, "strokeSize", 0, &nil);
            if (!nil) stroke._strokeSize = static_cast<float>(size);
        }
    }
    return true;
}

// On success with a non-empty table, the caller owns the new array and frees it with delete[]. For
// example {{x=1, y=2}, {x=3}} gives (1, 2) and (3, 0) with a count of 2.
bool luaval_to_array_of_vec2(lua_State* L, int lo, Vec2** points, int* numPoints, const char*) {
    if (!L || !points || !numPoints || !convIsTable(L, lo)) return false;
    int t = convAbsIndex(L, lo);
    size_t len = lua_objlen(L, t);
    // An empty table succeeds without writing to either output, so callers set the pointer to null
    // and the count to 0 beforehand.
    if (len == 0) return true;
    // The count is returned as an int, so a longer table is refused before anything is allocated.
    if (len > static_cast<size_t>(INT_MAX)) return false;
    Vec2* array = new (std::nothrow) Vec2[len];
    if (!array) return false;
    for (size_t i = 0; i < len; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, t);
        bool ok = lua_istable(L, -1) && luaval_to_vec2(L, -1, &array[i]);
        // Popped before the result is looked at, so both the failing and the continuing path leave
        // the stack level.
        lua_pop(L, 1);
        if (!ok) {
            delete[] array;
            return false;
        }
    }
    *points = array;
    *numPoints = static_cast<int>(len);
    return true;
}

// Appends to `ret` without clearing it. Entries that are neither strings nor numbers are skipped,
// which moves later ones forward: {"a", true, "b"} gives "a", "b", so positions need not match the
// Lua indices.
bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* ret, const char*) {
    if (!L || !ret || convBeyondTop(L, lo) || !convIsTable(L, lo)) return false;
    int t = convAbsIndex(L, lo);
    size_t len = lua_objlen(L, t);
    for (size_t i = 0; i < len; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, t);
        if (lua_isstring(L, -1)) {
            size_t n = 0;
            const char* s = lua_tolstring(L, -1, &n);
            ret->emplace_back(s, n);
        }
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* ret, const char*) {
    if (!L || !ret || convBeyondTop(L, lo) || !convIsTable(L, lo)) return false;
    int t = convAbsIndex(L, lo);
    size_t len = lua_objlen(L, t);
    for (size_t i = 0; i < len; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, t);
        if (lua_isnumber(L, -1)) {
            int64_t v = convTrunc64(lua_tonumber(L, -1));
            // Clamped to int's range, so 3000000000 gives INT_MAX. Numeric strings count and other
            // entries are skipped: {1.9, "7", false} gives 1, 7.
            ret->push_back(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v)));
        }
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* ret, const char*) {
    if (!L || !ret || convBeyondTop(L, lo) || !convIsTable(L, lo)) return false;
    int t = convAbsIndex(L, lo);
    size_t len = lua_objlen(L, t);
    for (size_t i = 0; i < len; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, t);
        // Entries that are not numeric are left out, not stored as 0, so the result can be shorter
        // than the table.
        if (lua_isnumber(L, -1)) ret->push_back(static_cast<float>(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_std_vector_vec3(lua_State* L, int lo, std::vector<Vec3>* ret, const char*) {
    if (!L || !ret || convBeyondTop(L, lo) || !convIsTable(L, lo)) return false;
    int t = convAbsIndex(L, lo);
    size_t len = lua_objlen(L, t);
    for (size_t i = 0; i < len; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, t);
        Vec3 v;
        // A skipped entry is one that is no table; a table without coordinates still counts and
        // adds (0, 0, 0).
        if (lua_istable(L, -1) && luaval_to_vec3(L, -1, &v)) ret->push_back(v);
        lua_pop(L, 1);
    }
    return true;
}

bool luaval_to_std_map_string_string(lua_State* L, int lo, std::map<std::string, std::string>* ret, const char*) {
    if (!L || !ret || convBeyondTop(L, lo) || !convIsTable(L, lo)) return false;
    int t = convAbsIndex(L, lo);
    // A nil key starts the traversal. From then on each round must leave the previous key on top
    // for lua_next, which is why the last pop of the loop removes the value alone.
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        // key at -2, value at -1; read both through copies so lua_next
        // still sees the original key.
        if (lua_isstring(L, -2) && lua_isstring(L, -1)) {
            // Numeric keys become text, so [1] and ["1"] meet in one entry, and the one visited
            // later wins; Lua does not define that order. Pairs whose key or value is a boolean,
            // table or function are skipped.
            lua_pushvalue(L, -2);
            size_t kn = 0;
            const char* k = lua_tolstring(L, -1, &kn);
            std::string key(k, kn);
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            size_t vn = 0;
            const char* v = lua_tolstring(L, -1, &vn);
            (*ret)[key] = std::string(v, vn);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return true;
}

// The order of the add() calls has to match the key list of RecordKind::Vec2. The remaining record
// writers follow the same pattern, each with its own list.
void vec2_to_luaval(lua_State* L, const Vec2& vec2, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Vec2, into, keysAsUpvalues);
    out.add(vec2.x);
    out.add(vec2.y);
}

void vec3_to_luaval(lua_State* L, const Vec3& vec3, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Vec3, into, keysAsUpvalues);
    out.add(vec3.x);
    out.add(vec3.y);
    out.add(vec3.z);
}

void vec4_to_luaval(lua_State* L, const Vec4& vec4, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Vec4, into, keysAsUpvalues);
    out.add(vec4.x);
    out.add(vec4.y);
    out.add(vec4.z);
    out.add(vec4.w);
}

void quaternion_to_luaval(lua_State* L, const Quaternion& q, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Quaternion, into, keysAsUpvalues);
    out.add(q.x);
    out.add(q.y);
    out.add(q.z);
    out.add(q.w);
}

void size_to_luaval(lua_State* L, const Size& sz, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Size, into, keysAsUpvalues);
    out.add(sz.width);
    out.add(sz.height);
}

// Writes the nested record flat, in the order x, y, width, height, so luaval_to_rect can read the
// table back.
void rect_to_luaval(lua_State* L, const Rect& rt, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Rect, into, keysAsUpvalues);
    out.add(rt.origin.x);
    out.add(rt.origin.y);
    out.add(rt.size.width);
    out.add(rt.size.height);
}

void color3b_to_luaval(lua_State* L, const Color3B& cc, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Color3B, into, keysAsUpvalues);
    out.add(cc.r);
    out.add(cc.g);
    out.add(cc.b);
}

void color4b_to_luaval(lua_State* L, const Color4B& cc, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Color4B, into, keysAsUpvalues);
    out.add(cc.r);
    out.add(cc.g);
    out.add(cc.b);
    out.add(cc.a);
}

void color4f_to_luaval(lua_State* L, const Color4F& cc, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::Color4F, into, keysAsUpvalues);
    out.add(cc.r);
    out.add(cc.g);
    out.add(cc.b);
    out.add(cc.a);
}

void blendfunc_to_luaval(lua_State* L, const BlendFunc& func, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::BlendFunc, into, keysAsUpvalues);
    out.add(func.src);
    out.add(func.dst);
}

// Leaves `count` strings on the stack, first key lowest, and returns how many. Turned into
// upvalues, they keep that order, so RecordOut finds the first key at upvalue 1.
int pushRecordKeys(lua_State* L, RecordKind kind) {
    const RecordKeys& keys = kRecordKeys[static_cast<int>(kind)];
    for (int i = 0; i < keys.count; ++i) lua_pushstring(L, keys.names[i]);
    return keys.count;
}

void registerRecordGetter(lua_State* L, const char* name, lua_CFunction getter, RecordKind kind) {
    lua_pushstring(L, name);
    // pushRecordKeys runs while the arguments are evaluated, so the keys are on the stack when the
    // closure is made and takes them up as upvalues. For Vec2 there are two, "x" and "y". That
    // leaves name and closure above the table, hence the -3 below.
    lua_pushcclosure(L, getter, pushRecordKeys(L, kind));
    lua_rawset(L, -3);
}

void uniform_to_luaval(lua_State* L, const cairn::Uniform& uniform) {
    if (!L) return;
    lua_createtable(L, 0, 3);
    convSetNumber(L, "location", uniform.location);
    convSetNumber(L, "size", uniform.size);
    convSetNumber(L, "type", uniform.type);
    lua_pushstring(L, "name");
    lua_pushlstring(L, uniform.name.data(), uniform.name.size());
    lua_rawset(L, -3);
}

void vertexattrib_to_luaval(lua_State* L, const cairn::VertexAttrib& verAttrib) {
    if (!L) return;
    lua_createtable(L, 0, 3);
    convSetNumber(L, "index", verAttrib.index);
    convSetNumber(L, "size", verAttrib.size);
    convSetNumber(L, "type", verAttrib.type);
    lua_pushstring(L, "name");
    lua_pushlstring(L, verAttrib.name.data(), verAttrib.name.size());
    lua_rawset(L, -3);
}

// The coefficients are passed in the order of the key list: a, b, c, d, then the translation tx,
// ty. Swapping two calls would file a number under the wrong key without any error.
void affinetransform_to_luaval(lua_State* L, const AffineTransform& inValue, int into, bool keysAsUpvalues) {
    if (!L) return;
    RecordOut out(L, RecordKind::AffineTransform, into, keysAsUpvalues);
    out.add(inValue.a);
    out.add(inValue.b);
    out.add(inValue.c);
    out.add(inValue.d);
    out.add(inValue.tx);
    out.add(inValue.ty);
}

// A null array or a count of 0 still leaves a table, an empty one, so the caller finds one new
// slot on the stack whenever `L` is given.
void vec2_array_to_luaval(lua_State* L, const Vec2* points, int count) {
    if (!L) return;
    lua_newtable(L);
    if (!points) return;
    for (int i = 0; i < count; ++i) {
        vec2_to_luaval(L, points[i]);
        // vec2_to_luaval has left the point's table on top; this pops it into the array, with
        // points[0] at index 1.
        lua_rawseti(L, -2, i + 1);
    }
}

// The counterpart of luaval_to_mat4: m[0] goes to index 1 and m[15] to 16, giving the 16 entries
// that reader insists on.
void mat4_to_luaval(lua_State* L, const Mat4& mat) {
    if (!L) return;
    lua_newtable(L);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, mat.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

void ttfconfig_to_luaval(lua_State* L, const cairn::TTFConfig& config) {
    if (!L) return;
    lua_createtable(L, 0, 6);
    convSetString(L, "fontFilePath", config.fontFilePath);
    convSetNumber(L, "fontSize", config.fontSize);
    convSetNumber(L, "glyphs", static_cast<int>(config.glyphs));
    // The pointer may be null, which a std::string cannot be built from, so null is written as an
    // empty string.
    convSetString(L, "customGlyphs", config.customGlyphs ? config.customGlyphs : "");
    convSetBool(L, "distanceFieldEnabled", config.distanceFieldEnabled);
    convSetNumber(L, "outlineSize", config.outlineSize);
}

void fontdefinition_to_luaval(lua_State* L, const cairn::FontDefinition& inValue) {
    if (!L) return;
    lua_createtable(L, 0, 13);
    convSetString(L, "fontName", inValue._fontName);
    convSetNumber(L, "fontSize", inValue._fontSize);
    convSetNumber(L, "fontAlignmentH", static_cast<int>(inValue._alignment));
    convSetNumber(L, "fontAlignmentV", static_cast<int>(inValue._vertAlignment));
    lua_pushstring(L, "fontFillColor");
    // With the key already pushed, the writer leaves its new table right above it, so the raw set
    // can store the pair. The nested sizes and the stroke colour below are built the same way.
    color3b_to_luaval(L, inValue._fontFillColor);
    lua_rawset(L, -3);
    lua_pushstring(L, "fontDimensions");
    size_to_luaval(L, inValue._dimensions);
    lua_rawset(L, -3);
    // Shadow and stroke details are written even when switched off, so a script finds the same
    // keys in each definition.
    convSetBool(L, "shadowEnabled", inValue._shadow._shadowEnabled);
    lua_pushstring(L, "shadowOffset");
    size_to_luaval(L, inValue._shadow._shadowOffset);
    lua_rawset(L, -3);
    convSetNumber(L, "shadowBlur", inValue._shadow._shadowBlur);
    convSetNumber(L, "shadowOpacity", inValue._shadow._shadowOpacity);
    convSetBool(L, "strokeEnabled", inValue._stroke._strokeEnabled);
    lua_pushstring(L, "strokeColor");
    color3b_to_luaval(L, inValue._stroke._strokeColor);
    lua_rawset(L, -3);
    convSetNumber(L, "strokeSize", inValue._stroke._strokeSize);
}

void ccvector_std_string_to_luaval(lua_State* L, const std::vector<std::string>& inValue) {
    if (!L) return;
    lua_newtable(L);
    int i = 1;
    for (const auto& s : inValue) {
        // Strings are pushed with their length, and empty ones keep their place, so index i + 1 in
        // Lua matches element i.
        lua_pushlstring(L, s.data(), s.size());
        lua_rawseti(L, -2, i++);
    }
}

void std_vector_float_to_luaval(lua_State* L, const std::vector<float>& inValue) {
    if (!L) return;
    lua_newtable(L);
    int i = 1;
    for (float f : inValue) {
        lua_pushnumber(L, f);
        lua_rawseti(L, -2, i++);
    }
}

void std_vector_vec3_to_luaval(lua_State* L, const std::vector<Vec3>& inValue) {
    if (!L) return;
    lua_newtable(L);
    int i = 1;
    for (const Vec3& v : inValue) {
        vec3_to_luaval(L, v);
        lua_rawseti(L, -2, i++);
    }
}

// ---------------------------------------------------------------------------
// Value containers

namespace {

// One non-nil entry at index 1 decides. {10, 20, name="x"} is therefore an array and loses "name",
// while {[2]="b"} becomes a map with the key "2", and an empty table becomes an empty map.
bool convTableIsArray(lua_State* L, int t) {
    lua_pushnumber(L, 1);
    lua_gettable(L, t);
    bool isArray = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return isArray;
}

// Nested tables become nested containers. Scripts can hand over a table
// that holds itself (directly or further down), or one nested deep enough
// to exhaust the C and Lua stacks, so the walk knows the tables it is inside
// of and how deep it is; either fault fails the whole conversion.
constexpr int kConvMaxNesting = 64;

struct ConvWalk {
    // The tables open from the root down to the current one, not the ones already finished: a
    // table that appears twice side by side is converted twice, and only one inside itself is
    // refused.
    std::vector<const void*> path;
    // Once set it stays set: each level checks it after a child returns and unwinds, which tells a
    // refused table from a value that is just skipped.
    bool failed = false;
};

bool convEnterTable(lua_State* L, int t, ConvWalk* walk) {
    if (walk->failed) return false;
    const void* table = lua_topointer(L, t);
    for (const void* open : walk->path) {
        if (open == table) {
            cairn::log("Lua conversion: a table contains itself; it cannot become a value");
            walk->failed = true;
            return false;
        }
    }
    // Each level keeps a key, a value and a scratch slot on the Lua stack.
    if (static_cast<int>(walk->path.size()) >= kConvMaxNesting || !lua_checkstack(L, 4)) {
        cairn::log("Lua conversion: tables nested deeper than %d levels", kConvMaxNesting);
        walk->failed = true;
        return false;
    }
    // Left again by the callers' pop_back once the table is finished. With 64 tables open the test
    // above refuses the next, so the search through `path` stays short.
    walk->path.push_back(table);
    return true;
}

// Declared ahead because the recursion is mutual: convToValue calls the container readers, and
// they call it for each entry.
bool convMap(lua_State* L, int t, ValueMap* ret, ConvWalk* walk);
bool convMapIntKey(lua_State* L, int t, ValueMapIntKey* ret, ConvWalk* walk);
bool convVector(lua_State* L, int t, ValueVector* ret, ConvWalk* walk);

// Converts the Lua value at absolute index `i`; false when it adds nothing
// (see walk->failed for a refused table).
bool convToValue(lua_State* L, int i, Value* out, ConvWalk* walk) {
    switch (lua_type(L, i)) {
        case LUA_TTABLE:
            if (convTableIsArray(L, i)) {
                // Built in a local and moved out at the end, so `*out` is not touched when a table
                // further down is refused.
                ValueVector vec;
                if (!convVector(L, i, &vec, walk)) return false;
                *out = Value(std::move(vec));
            } else {
                ValueMap map;
                if (!convMap(L, i, &map, walk)) return false;
                *out = Value(std::move(map));
            }
            return true;
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, i, &n);
            *out = Value(std::string(s, n));
            return true;
        }
        case LUA_TBOOLEAN:
            *out = Value(lua_toboolean(L, i) != 0);
            return true;
        case LUA_TNUMBER:
            *out = Value(static_cast<double>(lua_tonumber(L, i)));
            return true;
        // Nil, functions, userdata and threads have no Value form. Returning false without setting
        // `failed` makes the callers skip the entry and carry on.
        default:
            return false;
    }
}

// The text of the key at -2 (string or number), read through a copy.
bool convKeyText(lua_State* L, std::string* key) {
    // Number keys are turned into text, 3 into "3"; a boolean or table key gives false and its
    // entry is dropped. The copy matters because lua_next fails on a key that was changed in
    // place.
    int kt = lua_type(L, -2);
    if (kt != LUA_TSTRING && kt != LUA_TNUMBER) return false;
    lua_pushvalue(L, -2);
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    key->assign(s, n);
    lua_pop(L, 1);
    return true;
}

bool convMap(lua_State* L, int t, ValueMap* ret, ConvWalk* walk) {
    if (!convEnterTable(L, t, walk)) return false;
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        std::string key;
        Value v;
        // The value was just pushed by lua_next, so the top is its absolute index. [1] and ["1"]
        // share the text "1", and the later one visited replaces the earlier.
        if (convKeyText(L, &key) && convToValue(L, lua_gettop(L), &v, walk)) (*ret)[key] = std::move(v);
        lua_pop(L, 1);
        if (walk->failed) {
            // Leaving the loop early, the key kept for lua_next has to go too, or each enclosing
            // level would find the stack one slot too high. `path` is not unwound, since a failed
            // walk is not used again.
            lua_pop(L, 1);
            return false;
        }
    }
    walk->path.pop_back();
    return true;
}

// Integer keys apply to this level alone: nested tables go through convToValue and become arrays
// or maps with string keys. A key is read as text first, so 12 and "12" lead to the same entry.
bool convMapIntKey(lua_State* L, int t, ValueMapIntKey* ret, ConvWalk* walk) {
    if (!convEnterTable(L, t, walk)) return false;
    lua_pushnil(L);
    while (lua_next(L, t) != 0) {
        std::string key;
        Value v;
        if (convKeyText(L, &key) && convToValue(L, lua_gettop(L), &v, walk))
            (*ret)[cairn::utils::atoi(key.c_str())] = std::move(v);
        lua_pop(L, 1);
        if (walk->failed) {
            lua_pop(L, 1);
            return false;
        }
    }
    walk->path.pop_back();
    return true;
}

bool convVector(lua_State* L, int t, ValueVector* ret, ConvWalk* walk) {
    if (!convEnterTable(L, t, walk)) return false;
    size_t len = lua_objlen(L, t);
    for (size_t i = 0; i < len; ++i) {
        lua_pushnumber(L, static_cast<lua_Number>(i + 1));
        lua_gettable(L, t);
        Value v;
        // Holes and values without a Value form are passed over, so later entries move up: {1,
        // print, 3} gives two elements, 1 and 3.
        if (!lua_isnil(L, -1) && convToValue(L, lua_gettop(L), &v, walk)) ret->push_back(std::move(v));
        lua_pop(L, 1);
        if (walk->failed) return false;
    }
    walk->path.pop_back();
    return true;
}

}  // namespace

// Fails for a refused table, not for a value that cannot be converted: nil or a function returns
// true and leaves `*ret` as it was, so callers preset the default they want.
bool luaval_to_ccvalue(lua_State* L, int lo, Value* ret, const char*) {
    if (!L || !ret) return false;
    if (convBeyondTop(L, lo)) return true;
    Value v;
    ConvWalk walk;
    if (convToValue(L, convAbsIndex(L, lo), &v, &walk)) *ret = std::move(v);
    return !walk.failed;
}

// Entries go straight into the caller's map, without clearing it. If a nested table is refused,
// the call returns false and the entries converted before it remain.
bool luaval_to_ccvaluemap(lua_State* L, int lo, ValueMap* ret, const char*) {
    if (!L || !ret || !convIsTable(L, lo)) return false;
    ConvWalk walk;
    return convMap(L, convAbsIndex(L, lo), ret, &walk);
}

bool luaval_to_ccvaluemapintkey(lua_State* L, int lo, ValueMapIntKey* ret, const char*) {
    if (!L || !ret || !convIsTable(L, lo)) return false;
    ConvWalk walk;
    return convMapIntKey(L, convAbsIndex(L, lo), ret, &walk);
}

// Elements are appended to what `ret` already holds, and a refused table can leave the ones before
// it in place.
bool luaval_to_ccvaluevector(lua_State* L, int lo, ValueVector* ret, const char*) {
    if (!L || !ret || !convIsTable(L, lo)) return false;
    ConvWalk walk;
    return convVector(L, convAbsIndex(L, lo), ret, &walk);
}

bool luavals_variadic_to_ccvaluevector(lua_State* L, int argc, ValueVector* ret) {
    if (!L || argc == 0 || !ret) return false;
    for (int i = 0; i < argc; ++i) {
        // Arguments start at slot 2, after the object or class in slot 1. With `argc` 3 and 3
        // slots in use, slots 2 and 3 are read and the loop stops at 4.
        int index = i + 2;
        if (index > lua_gettop(L)) break;
        Value v;
        // A new walk for each argument, so the same table may be passed twice and the nesting
        // limit starts afresh. Nil arguments are skipped, which moves later ones forward.
        ConvWalk walk;
        if (convToValue(L, index, &v, &walk)) ret->push_back(std::move(v));
        if (walk.failed) return false;
    }
    return true;
}

namespace {
// Pushes one value; false when the value's type has no Lua form.
bool convPushValue(lua_State* L, const Value& v) {
    // Pushes exactly one slot when it returns true and none when it returns false. The container
    // writers below rely on this to keep their table at a known depth.
    switch (v.getType()) {
        case Value::Type::INTEGER:
            lua_pushinteger(L, v.asInt());
            return true;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            lua_pushnumber(L, v.asDouble());
            return true;
        case Value::Type::BOOLEAN:
            lua_pushboolean(L, v.asBool());
            return true;
        case Value::Type::STRING:
            lua_pushstring(L, v.asString().c_str());
            return true;
        case Value::Type::VECTOR:
            // Containers recurse through the public writers, which call back here for each
            // element, so nested values become nested Lua tables.
            ccvaluevector_to_luaval(L, v.asValueVector());
            return true;
        case Value::Type::MAP:
            ccvaluemap_to_luaval(L, v.asValueMap());
            return true;
        case Value::Type::INT_KEY_MAP:
            ccvaluemapintkey_to_luaval(L, v.asIntKeyMap());
            return true;
        default:
            return false;
    }
}
}  // namespace

// A value without a Lua form pushes nothing, not even nil, so the height of the stack is not the
// same in both cases.
void ccvalue_to_luaval(lua_State* L, const Value& inValue) {
    if (!L) return;
    convPushValue(L, inValue);
}

void ccvaluemap_to_luaval(lua_State* L, const ValueMap& inValue) {
    if (!L) return;
    lua_newtable(L);
    for (const auto& entry : inValue) {
        // The key goes first because the raw set wants it below the value. When the value turns
        // out to have no Lua form, the key is popped again and the entry is left out.
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        if (convPushValue(L, entry.second))
            lua_rawset(L, -3);
        else
            lua_pop(L, 1);
    }
}

void ccvaluemapintkey_to_luaval(lua_State* L, const ValueMapIntKey& inValue) {
    if (!L) return;
    lua_newtable(L);
    for (const auto& entry : inValue) {
        std::ostringstream key;
        key << entry.first;
        // Keys are written as strings: entry 7 is found at t["7"], not at t[7], so scripts have to
        // look it up by text. luaval_to_ccvaluemapintkey accepts that form on the way back.
        lua_pushstring(L, key.str().c_str());
        if (convPushValue(L, entry.second))
            lua_rawset(L, -3);
        else
            lua_pop(L, 1);
    }
}

void ccvaluevector_to_luaval(lua_State* L, const ValueVector& inValue) {
    if (!L) return;
    lua_newtable(L);
    int index = 1;
    for (const Value& v : inValue) {
        // The index moves on only after a value was pushed, so one without a Lua form leaves no
        // hole: of three values with the middle one skipped, the third lands at index 2.
        if (convPushValue(L, v)) lua_rawseti(L, -2, index++);
    }
}
