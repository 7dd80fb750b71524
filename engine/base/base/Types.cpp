#include "base/Types.h"

#include <cmath>

namespace cairn {

const std::string STD_STRING_EMPTY;

namespace types_detail {

// Channel × 255 truncated toward zero, low 8 bits kept (so 0.5 gives 127).
// NaN and values beyond the int range, where a plain cast is undefined,
// are pinned first.
uint8_t toByte(float channel) {
    float v = channel * 255.0f;
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 0xFF;
    if (v <= -2147483648.0f) return 0x00;
    return (uint8_t)((uint32_t)(int32_t)v & 0xFF);
}

}  // namespace types_detail

Color3B::Color3B(const Color4B& color) : r(color.r), g(color.g), b(color.b) {}

Color3B::Color3B(const Color4F& color)
    : r(types_detail::toByte(color.r)), g(types_detail::toByte(color.g)), b(types_detail::toByte(color.b)) {}

Color4B::Color4B(const Color4F& color)
    : r(types_detail::toByte(color.r)),
      g(types_detail::toByte(color.g)),
      b(types_detail::toByte(color.b)),
      a(types_detail::toByte(color.a)) {}

bool Color4B::operator==(const Color4F& o) const { return *this == Color4B(o); }

Color4F::Color4F(const Color3B& color, float aa)
    : r(color.r / 255.0f), g(color.g / 255.0f), b(color.b / 255.0f), a(aa) {}

bool Color4F::operator==(const Color4B& o) const {
    return r == o.r / 255.0f && g == o.g / 255.0f && b == o.b / 255.0f && a == o.a / 255.0f;
}

}  // namespace cairn
