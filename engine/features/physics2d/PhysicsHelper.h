#pragma once
// Conversions between the engine's float vectors and Chipmunk's (doubles in
// Debian's build); included by the physics sources only.

#include <chipmunk.h>

#include "base/Vec2.h"

namespace cairn {
namespace physics {

inline cpVect toCp(const Vec2& v) { return cpv(v.x, v.y); }
inline Vec2 toVec2(const cpVect& v) { return Vec2(static_cast<float>(v.x), static_cast<float>(v.y)); }

}  // namespace physics
}  // namespace cairn
