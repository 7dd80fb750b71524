#pragma once
#include <cstdint>
#include <random>

namespace cairn {

// The process-wide random source. Not locked: used from the main thread.
class RandomHelper {
public:
    // A Mersenne Twister seeded once from the system random device on first
    // use.
    static std::mt19937& getEngine();

    // Uniform in [min, max), built from raw engine output so the sequence is
    // the same on every platform for a given seed.
    template <typename T>
    static T random_real(T min, T max);

    // Uniform integer in [min, max] (both included).
    static int random_int(int min, int max);
};

template <>
float RandomHelper::random_real<float>(float min, float max);
template <>
double RandomHelper::random_real<double>(double min, double max);

}  // namespace cairn
