#pragma once
// A column of a Mat4 (column-major) as one four-lane value: a product with
// a point is then four lanes at once, and with every column read before
// anything is stored the compiler needs no run-time check of whether the
// output overlaps the inputs. Each lane sums the same products in the same
// order as the scalar form, so results are bit-identical.
#include <cstdint>
#include <cstring>

namespace cairn {
namespace matrix_columns {

typedef float Column __attribute__((vector_size(16)));
typedef int ColumnMask __attribute__((vector_size(16)));

inline Column column(const float* m) {
    Column c;
    std::memcpy(&c, m, sizeof c);
    return c;
}

// Whether any lane of a comparison is set: the two halves as integers,
// which takes fewer instructions than the lanes one by one.
inline bool anyLane(const ColumnMask& mask) {
    std::uint64_t low, high;
    std::memcpy(&low, &mask, sizeof low);
    std::memcpy(&high, reinterpret_cast<const char*>(&mask) + sizeof low, sizeof high);
    return (low | high) != 0;
}

}  // namespace matrix_columns
}  // namespace cairn
