#pragma once
// The game's reproducible random streams: a combined Tausworthe generator
// (LFSR113) seeded through the Park-Miller minimal standard generator.
// Equal seeds give equal sequences on every device, so every step is fixed.
#include <cstdint>

#include "base/Ref.h"

class SeedRandom : public cairn::Ref {
public:
    // Instance 1 or 2, created on first use; null for any other type.
    static SeedRandom* getInstance(int type);

    virtual bool init() { return true; }

    void seed(int seed);
    // One generator step: 31 bits.
    uint32_t next();
    // One step mapped onto the interval from a to b.
    int random(int a, int b);

private:
    SeedRandom() = default;

    int32_t _a = 16807;
    int32_t _m = 2147483647;
    int32_t _q = 127773;
    int32_t _r = 2836;
    uint32_t _z1 = 0;
    uint32_t _z2 = 0;
    uint32_t _z3 = 0;
    uint32_t _z4 = 0;
};
