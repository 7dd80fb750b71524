/*
 * Adds two functions to Lua's string table that turn values into bytes and back, driven by a
 * format string. Both walk the format with the same helpers for separators, counts and letters,
 * and carry a byte order that the order marks switch for the items after them. Packing appends to
 * a Lua buffer while an argument index moves on; unpacking moves an offset through the data and
 * pushes the values it reads. A bad letter or a wrong argument raises a Lua error, while data that
 * runs out just ends the unpacking.
 */
#include "lpack/lpack.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/MathBase.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace lpack_cpp {

enum Order { kNative, kLittle, kBig };

bool nativeLittle() {
    // The byte at the lowest address holds the 1 only on a little-endian machine.
    const uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

// Copies `n` bytes, reversed when the requested order is not the machine's.
void orderedCopy(unsigned char* dst, const unsigned char* src, size_t n, Order order) {
    const bool swap = (order == kLittle && !nativeLittle()) || (order == kBig && nativeLittle());
    for (size_t i = 0; i < n; ++i) dst[i] = swap ? src[n - 1 - i] : src[i];
}

// Counts cap at a value that no real data reaches, so they cannot overflow.
constexpr size_t kMaxCount = size_t(1) << 30;

// given tells an absent count from a written 0: "A" leaves it false, "A0" sets it with n = 0.
// Digits past the cap are still consumed, or they would be taken for format letters.
size_t readCount(const char*& f, bool& given) {
    given = false;
    size_t n = 0;
    while (*f >= '0' && *f <= '9') {
        given = true;
        if (n < kMaxCount) n = n * 10 + static_cast<size_t>(*f - '0');
        ++f;
    }
    return n > kMaxCount ? kMaxCount : n;
}

// The sizes are the machine's own, at most 8 bytes, which the eight-byte scratch arrays below rely
// on.
size_t integerSize(char c) {
    switch (c) {
        case 'c':
        case 'b':
            return 1;
        case 'h':
        case 'H':
            return sizeof(short);
        case 'i':
        case 'I':
            return sizeof(int);
        case 'l':
        case 'L':
            return sizeof(long);
        default:
            return 0;
    }
}

bool isSigned(char c) { return c == 'c' || c == 'h' || c == 'i' || c == 'l'; }

// Writes the low `size` bytes of `u` in the requested order.
void addInteger(luaL_Buffer* b, uint64_t u, size_t size, Order order) {
    unsigned char machine[8];
    // Lays the bytes out as the machine would store them, so orderedCopy can decide the swap:
    // 0x0102 in two bytes leaves as 01 02 for big endian and 02 01 for little.
    for (size_t i = 0; i < size; ++i) machine[nativeLittle() ? i : size - 1 - i] = static_cast<unsigned char>(u >> (8 * i));
    unsigned char out[8];
    orderedCopy(out, machine, size, order);
    luaL_addlstring(b, reinterpret_cast<const char*>(out), size);
}

// Reads `size` bytes in the requested order as an unsigned number.
uint64_t readInteger(const unsigned char* p, size_t size, Order order) {
    unsigned char machine[8];
    orderedCopy(machine, p, size, order);
    uint64_t u = 0;
    for (size_t i = 0; i < size; ++i) u |= static_cast<uint64_t>(machine[nativeLittle() ? i : size - 1 - i]) << (8 * i);
    return u;
}

double integerValue(uint64_t u, char letter, size_t size) {
    // Sign extension: for the single byte 0xFF bit 7 is set, the upper 56 bits are filled, and the
    // result is -1. Eight-byte values are skipped, as a shift by 64 is undefined.
    if (isSigned(letter) && size < 8 && (u >> (size * 8 - 1)) & 1) u |= ~uint64_t(0) << (size * 8);
    if (isSigned(letter)) return static_cast<double>(static_cast<int64_t>(u));
    // A double holds integers exactly up to 2^53; larger ones may be rounded.
    return static_cast<double>(u);
}

// Doubles past the float range become infinities, as the hardware would
// round them, without a conversion the language leaves undefined.
float toFloat(double v) {
    if (v > static_cast<double>(FLT_MAX)) return HUGE_VALF;
    if (v < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
    // NaN fails both comparisons and is converted here as NaN.
    return static_cast<float>(v);
}

// strchr also finds the terminating zero, so '\0' is ruled out first.
bool isLetter(char c) { return c != '\0' && std::strchr("zpPaAfdncbhHiIlL", c) != nullptr; }

size_t prefixWidth(char c) { return c == 'p' ? 1 : c == 'P' ? 2 : sizeof(size_t); }

int badCode(lua_State* L, char c) {
    // The format is named argument 1 even in unpack, as the library does.
    return luaL_argerror(L, 1, lua_pushfstring(L, "bad code `%c'", c));
}

// Skips the separators; false at the end of the format.
bool nextLetter(const char*& f) {
    while (*f == ' ' || *f == ',') ++f;
    return *f != '\0';
}

int pack(lua_State* L) {
    const char* f = luaL_checkstring(L, 1);
    // Arguments are read by absolute index because the buffer may keep pieces of its own on top of
    // the stack.
    int arg = 2;
    Order order = kNative;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (nextLetter(f)) {
        const char c = *f++;
        bool given = false;
        size_t n = readCount(f, given);
        // A count of 0 that is written out stays 0, so the item takes no argument and writes
        // nothing.
        if (!given) n = 1;
        switch (c) {
            // Order marks apply to the items after them; their count is read and ignored. The
            // continue goes on with the outer loop.
            case '<':
                order = kLittle;
                continue;
            case '>':
                order = kBig;
                continue;
            case '=':
                order = kNative;
                continue;
            default:
                if (!isLetter(c)) return badCode(L, c);
                break;
        }
        for (size_t k = 0; k < n; ++k) {
            switch (c) {
                case 'z':
                case 'p':
                case 'P':
                case 'a':
                case 'A': {
                    size_t len = 0;
                    const char* s = luaL_checklstring(L, arg++, &len);
                    // The length is cut to the prefix's width, unchecked,
                    // as the library writes it.
                    if (c == 'p' || c == 'P' || c == 'a') addInteger(&b, len, prefixWidth(c), order);
                    // The string is written by length, so embedded zeros are kept; a 'z' item
                    // holding one is read back just up to it.
                    luaL_addlstring(&b, s, len);
                    if (c == 'z') luaL_addchar(&b, '\0');
                    break;
                }
                case 'f': {
                    const float v = toFloat(luaL_checknumber(L, arg++));
                    unsigned char machine[sizeof v];
                    unsigned char out[sizeof v];
                    std::memcpy(machine, &v, sizeof v);
                    orderedCopy(out, machine, sizeof v, order);
                    luaL_addlstring(&b, reinterpret_cast<const char*>(out), sizeof v);
                    break;
                }
                case 'd':
                case 'n': {
                    const double v = luaL_checknumber(L, arg++);
                    unsigned char machine[sizeof v];
                    unsigned char out[sizeof v];
                    std::memcpy(machine, &v, sizeof v);
                    orderedCopy(out, machine, sizeof v, order);
                    luaL_addlstring(&b, reinterpret_cast<const char*>(out), sizeof v);
                    break;
                }
                default:
                    addInteger(&b, cairn::wrappingBits(luaL_checknumber(L, arg++)), integerSize(c), order);
                    break;
            }
        }
    }
    luaL_pushresult(&b);
    return 1;
}

// True when `n` bytes can be read at offset `i` (which may lie past the end).
bool fits(size_t i, size_t n, size_t len) { return i <= len && n <= len - i; }

int unpack(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* f = luaL_checkstring(L, 2);
    const double init = std::trunc(luaL_optnumber(L, 3, 1));
    // Nothing fits before the start or past the end: the answer is the
    // position itself (NaN counts as 0).
    if (!(init >= 1 && init <= static_cast<double>(len) + 1)) {
        lua_pushnumber(L, init == init ? init : 0);
        return 1;
    }
    // An init of len + 1 is accepted: i is then len, items that need bytes do not fit, and
    // position len + 1 comes back.
    size_t i = static_cast<size_t>(init) - 1;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(s);
    Order order = kNative;
    int pushed = 0;
    bool done = false;
    // The position goes first: its slot is kept and filled at the end.
    lua_pushnil(L);
    while (!done && nextLetter(f)) {
        const char c = *f++;
        bool given = false;
        size_t n = readCount(f, given);
        switch (c) {
            case '<':
                order = kLittle;
                continue;
            case '>':
                order = kBig;
                continue;
            case '=':
                order = kNative;
                continue;
            default:
                if (!isLetter(c)) return badCode(L, c);
                break;
        }
        if (c == 'A') {
            // One string of `n` bytes.
            if (!given) n = 1;
            // This break is outside the switch and so ends the format loop. "A0" at the end of the
            // data still fits and pushes an empty string.
            if (!fits(i, n, len)) break;
            luaL_checkstack(L, 2, "too many results to unpack");
            lua_pushlstring(L, s + i, n);
            i += n;
            ++pushed;
            continue;
        }
        if (!given) n = 1;
        // A break inside the switch leaves just the switch, so done is what stops both loops. i is
        // not moved for an item that failed, so the returned position points at its first byte.
        for (size_t k = 0; k < n && !done; ++k) {
            luaL_checkstack(L, 2, "too many results to unpack");
            switch (c) {
                case 'z': {
                    if (i >= len) {
                        done = true;
                        break;
                    }
                    const void* end = std::memchr(s + i, '\0', len - i);
                    // Without a terminator: the rest, and the position one
                    // past a terminator that would follow it.
                    const size_t l = end ? static_cast<size_t>(static_cast<const char*>(end) - (s + i)) : len - i;
                    lua_pushlstring(L, s + i, l);
                    // For "ab" without a zero, read from offset 0, l is 2 and i becomes 3, so
                    // later items do not fit and the position returned is 4.
                    i += l + 1;
                    ++pushed;
                    break;
                }
                case 'p':
                case 'P':
                case 'a': {
                    const size_t width = prefixWidth(c);
                    if (!fits(i, width, len)) {
                        done = true;
                        break;
                    }
                    const uint64_t l = readInteger(data + i, width, order);
                    // The length is compared as 64 bits before it is narrowed, and fits has shown
                    // that i + width is within len, so the subtraction cannot wrap.
                    if (l > len - i - width) {
                        done = true;
                        break;
                    }
                    lua_pushlstring(L, s + i + width, static_cast<size_t>(l));
                    i += width + static_cast<size_t>(l);
                    ++pushed;
                    break;
                }
                case 'f': {
                    float v;
                    unsigned char machine[sizeof v];
                    if (!fits(i, sizeof v, len)) {
                        done = true;
                        break;
                    }
                    orderedCopy(machine, data + i, sizeof v, order);
                    std::memcpy(&v, machine, sizeof v);
                    lua_pushnumber(L, static_cast<double>(v));
                    i += sizeof v;
                    ++pushed;
                    break;
                }
                case 'd':
                case 'n': {
                    double v;
                    unsigned char machine[sizeof v];
                    if (!fits(i, sizeof v, len)) {
                        done = true;
                        break;
                    }
                    orderedCopy(machine, data + i, sizeof v, order);
                    std::memcpy(&v, machine, sizeof v);
                    lua_pushnumber(L, v);
                    i += sizeof v;
                    ++pushed;
                    break;
                }
                case 'c':
                case 'b':
                case 'h':
                case 'H':
                case 'i':
                case 'I':
                case 'l':
                case 'L': {
                    const size_t size = integerSize(c);
                    if (!fits(i, size, len)) {
                        done = true;
                        break;
                    }
                    lua_pushnumber(L, integerValue(readInteger(data + i, size, order), c, size));
                    i += size;
                    ++pushed;
                    break;
                }
                default:
                    return badCode(L, c);
            }
        }
    }
    lua_pushnumber(L, static_cast<double>(i + 1));
    // With two values the stack ends in nil, v1, v2, position; the nil is at -4, which is -(2 +
    // 2), and the position takes its place as the first result.
    lua_replace(L, -(pushed + 2));
    return pushed + 1;
}

}  // namespace lpack_cpp

extern "C" int luaopen_pack(lua_State* L) {
    lua_getglobal(L, "string");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setglobal pops the table, so a second reference is kept for adding the functions.
        lua_pushvalue(L, -1);
        lua_setglobal(L, "string");
    }
    lua_pushcfunction(L, lpack_cpp::pack);
    lua_setfield(L, -2, "pack");
    lua_pushcfunction(L, lpack_cpp::unpack);
    lua_setfield(L, -2, "unpack");
    lua_pop(L, 1);
    return 0;
}
