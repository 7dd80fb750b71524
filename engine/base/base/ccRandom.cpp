#include "base/ccRandom.h"

namespace cairn {

std::mt19937& RandomHelper::getEngine() {
    static std::random_device device("/dev/urandom");
    static std::mt19937 engine(device());
    return engine;
}

template <>
float RandomHelper::random_real<float>(float min, float max) {
    uint32_t u = static_cast<uint32_t>(getEngine()());
    return min + (max - min) * static_cast<float>(u / 4294967296.0);
}

template <>
double RandomHelper::random_real<double>(double min, double max) {
    auto& e = getEngine();
    double u0 = static_cast<uint32_t>(e());
    double u1 = static_cast<uint32_t>(e());
    return min + (max - min) * ((u0 + u1 * 4294967296.0) / 18446744073709551616.0);
}

int RandomHelper::random_int(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> dist(min, max);
    return dist(getEngine());
}

}  // namespace cairn
