/*
 * Keeps two generators, created on demand, and expands a seed into four state words that next()
 * shifts and combines; random() scales one such draw onto an interval. Seed before drawing: while
 * the words are still 0, next() returns 0 each time.
 */
#include "scripting/lua-bindings/manual/SeedRandom.h"
#include "base/MathBase.h"

#include <cmath>
#include <new>

namespace {
SeedRandom* s_seedRandom[2] = {nullptr, nullptr};
}

SeedRandom* SeedRandom::getInstance(int type) {
    if (type != 1 && type != 2) return nullptr;
    SeedRandom*& slot = s_seedRandom[type - 1];
    if (!slot) {
        slot = new (std::nothrow) SeedRandom();
        if (slot) slot->init();
    }
    return slot;
}

void SeedRandom::seed(int s) {
    const double a = _a;
    const double m = _m;
    const double q = _q;
    const double r = _r;
    // Seeds of 1 or less all start from 1 and so share one sequence, whose first out value is
    // 16807.
    double x = s > 1 ? static_cast<double>(s) : 1.0;
    uint32_t out[4];
    for (uint32_t& o : out) {
        double k = std::floor(x / q);
        x = std::floor(a * (x - k * q) - k * r);
        if (x < 0) x += m;
        o = cairn::saturatingCast<uint32_t>(x);
    }
    // next() masks off the low bits of each word, so a first word of 1 would turn to 0 and stay
    // there; here it becomes 3.
    _z1 = out[0] < 2 ? out[0] + 2 : out[0];
    _z2 = out[1] < 8 ? out[1] + 8 : out[1];
    _z3 = out[2] < 16 ? out[2] + 16 : out[2];
    _z4 = out[3] < 128 ? out[3] + 128 : out[3];
}

uint32_t SeedRandom::next() {
    uint32_t b;
    b = ((_z1 << 6) ^ _z1) >> 13;
    _z1 = ((_z1 & 4294967294U) << 18) ^ b;
    b = ((_z2 << 2) ^ _z2) >> 27;
    _z2 = ((_z2 & 4294967288U) << 2) ^ b;
    b = ((_z3 << 13) ^ _z3) >> 21;
    _z3 = ((_z3 & 4294967280U) << 7) ^ b;
    b = ((_z4 << 3) ^ _z4) >> 12;
    _z4 = ((_z4 & 4294967168U) << 13) ^ b;
    return (_z1 ^ _z2 ^ _z3 ^ _z4) >> 1;
}

int SeedRandom::random(int a, int b) {
    uint32_t u = next();
    // For u = 1073741824 f is 0.5, and random(1, 6) returns floor(5 * 0.5 + 1) = 3.
    float f = static_cast<float>(u) * (1.0f / 2147483648.0f);
    int32_t span = static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
    double r = std::floor(static_cast<double>(span) * static_cast<double>(f) + static_cast<double>(a));
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return cairn::saturatingCast<int>(r);
}
