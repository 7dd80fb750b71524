#include "lpack/lpack.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace lpack_cpp {

enum Order { kNative, kLittle, kBig };

bool nativeLittle() {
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

// The bytes of an integer of `size` bytes in machine order. Raises for a
// value that is not a whole number within the letter's range.
void integerBytes(lua_State* L, int arg, char letter, size_t size, unsigned char* out) {
    const double v = luaL_checknumber(L, arg);
    const double bits = static_cast<double>(size * 8);
    const double lo = isSigned(letter) ? -std::ldexp(1.0, static_cast<int>(bits) - 1) : 0.0;
    const double hi =
        isSigned(letter) ? std::ldexp(1.0, static_cast<int>(bits) - 1) : std::ldexp(1.0, static_cast<int>(bits));
    if (!(v >= lo && v < hi) || std::floor(v) != v)
        luaL_error(L, "bad argument #%d to 'pack' (number does not fit '%c')", arg, letter);
    uint64_t u;
    if (v < 0)
        u = static_cast<uint64_t>(static_cast<int64_t>(v));
    else
        u = static_cast<uint64_t>(v);
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(u >> (8 * i));
        out[nativeLittle() ? i : size - 1 - i] = byte;
    }
}

double integerValue(const unsigned char* machine, char letter, size_t size) {
    uint64_t u = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = machine[nativeLittle() ? i : size - 1 - i];
        u |= static_cast<uint64_t>(byte) << (8 * i);
    }
    if (isSigned(letter) && size < 8 && (u >> (size * 8 - 1)) & 1) u |= ~uint64_t(0) << (size * 8);
    if (isSigned(letter)) return static_cast<double>(static_cast<int64_t>(u));
    return static_cast<double>(u);
}

// Doubles past the float range become infinities, as the hardware would
// round them, without a conversion the language leaves undefined.
float toFloat(double v) {
    if (v > static_cast<double>(FLT_MAX)) return HUGE_VALF;
    if (v < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
    return static_cast<float>(v);
}

int pack(lua_State* L) {
    const char* f = luaL_checkstring(L, 1);
    int arg = 2;
    Order order = kNative;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    while (*f) {
        const char c = *f++;
        bool given = false;
        size_t n = readCount(f, given);
        if (!given) n = 1;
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
            case ' ':
                continue;
            default:
                break;
        }
        for (size_t k = 0; k < n; ++k) {
            unsigned char tmp[8];
            switch (c) {
                case 'z':
                case 'p':
                case 'P':
                case 'a':
                case 'A': {
                    size_t len = 0;
                    const char* s = luaL_checklstring(L, arg++, &len);
                    if (c == 'p' || c == 'P' || c == 'a') {
                        const size_t width = c == 'p' ? 1 : c == 'P' ? 2 : sizeof(size_t);
                        if (width < 8 && len >= (size_t(1) << (8 * width)))
                            return luaL_error(L, "bad argument #%d to 'pack' (string too long for '%c')", arg - 1, c);
                        unsigned char machine[sizeof(size_t)];
                        for (size_t i = 0; i < width; ++i)
                            machine[nativeLittle() ? i : width - 1 - i] = static_cast<unsigned char>(len >> (8 * i));
                        orderedCopy(tmp, machine, width, order);
                        luaL_addlstring(&b, reinterpret_cast<const char*>(tmp), width);
                    }
                    luaL_addlstring(&b, s, len);
                    if (c == 'z') luaL_addchar(&b, '\0');
                    break;
                }
                case 'f': {
                    const float v = toFloat(luaL_checknumber(L, arg++));
                    unsigned char machine[sizeof v];
                    std::memcpy(machine, &v, sizeof v);
                    orderedCopy(tmp, machine, sizeof v, order);
                    luaL_addlstring(&b, reinterpret_cast<const char*>(tmp), sizeof v);
                    break;
                }
                case 'd':
                case 'n': {
                    const double v = luaL_checknumber(L, arg++);
                    unsigned char machine[sizeof v];
                    std::memcpy(machine, &v, sizeof v);
                    orderedCopy(tmp, machine, sizeof v, order);
                    luaL_addlstring(&b, reinterpret_cast<const char*>(tmp), sizeof v);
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
                    unsigned char machine[8];
                    integerBytes(L, arg++, c, size, machine);
                    orderedCopy(tmp, machine, size, order);
                    luaL_addlstring(&b, reinterpret_cast<const char*>(tmp), size);
                    break;
                }
                default:
                    return luaL_error(L, "bad format letter '%c' in 'pack'", c);
            }
        }
    }
    luaL_pushresult(&b);
    return 1;
}

int unpack(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* f = luaL_checkstring(L, 2);
    const double init = luaL_optnumber(L, 3, 1);
    size_t i = 0;
    if (init > 1) i = init >= static_cast<double>(len) + 1 ? len : static_cast<size_t>(init) - 1;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(s);
    Order order = kNative;
    int pushed = 0;
    bool done = false;
    // The position goes first: its slot is kept and filled at the end.
    lua_pushnil(L);
    while (*f && !done) {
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
            case ' ':
                continue;
            default:
                break;
        }
        if (c == 'A') {
            // One string of `n` bytes.
            if (!given) n = 1;
            if (n > len - i) break;
            luaL_checkstack(L, 2, "too many results to unpack");
            lua_pushlstring(L, s + i, n);
            i += n;
            ++pushed;
            continue;
        }
        if (!given) n = 1;
        for (size_t k = 0; k < n && !done; ++k) {
            luaL_checkstack(L, 2, "too many results to unpack");
            unsigned char machine[8];
            switch (c) {
                case 'z': {
                    const void* end = std::memchr(s + i, '\0', len - i);
                    if (!end) {
                        done = true;
                        break;
                    }
                    const size_t l = static_cast<size_t>(static_cast<const char*>(end) - (s + i));
                    lua_pushlstring(L, s + i, l);
                    i += l + 1;
                    ++pushed;
                    break;
                }
                case 'p':
                case 'P':
                case 'a': {
                    const size_t width = c == 'p' ? 1 : c == 'P' ? 2 : sizeof(size_t);
                    if (width > len - i) {
                        done = true;
                        break;
                    }
                    orderedCopy(machine, data + i, width, order);
                    size_t l = 0;
                    for (size_t w = 0; w < width; ++w)
                        l |= static_cast<size_t>(machine[nativeLittle() ? w : width - 1 - w]) << (8 * w);
                    if (l > len - i - width) {
                        done = true;
                        break;
                    }
                    lua_pushlstring(L, s + i + width, l);
                    i += width + l;
                    ++pushed;
                    break;
                }
                case 'f': {
                    float v;
                    if (sizeof v > len - i) {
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
                    if (sizeof v > len - i) {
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
                    if (size > len - i) {
                        done = true;
                        break;
                    }
                    orderedCopy(machine, data + i, size, order);
                    lua_pushnumber(L, integerValue(machine, c, size));
                    i += size;
                    ++pushed;
                    break;
                }
                default:
                    return luaL_error(L, "bad format letter '%c' in 'unpack'", c);
            }
        }
    }
    lua_pushnumber(L, static_cast<double>(i + 1));
    lua_replace(L, -(pushed + 2));
    return pushed + 1;
}

}  // namespace lpack_cpp

extern "C" int luaopen_pack(lua_State* L) {
    lua_getglobal(L, "string");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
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
