#pragma once
#include <cmath>
#include <initializer_list>

#include "base/Log.h"

namespace cairn {

// Setters of values that must be finite (sizes, scales, rates) keep their
// old value when given a non-finite one. The first refusal of each setter is
// logged, so a script that keeps passing NaN does not flood the log;
// `logged` is that setter's own flag.
inline bool acceptFinite(bool& logged, const char* setter, std::initializer_list<double> values) {
    for (double v : values) {
        if (std::isfinite(v)) continue;
        if (!logged) {
            logged = true;
            log("%s: refused a value that is not finite (%f); the old value stays", setter, v);
        }
        return false;
    }
    return true;
}

}  // namespace cairn
