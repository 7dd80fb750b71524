#pragma once
// Nine-slice insets larger than the image they cut are reduced to a
// one-point centre line on that axis (none for an empty image); insets that
// fit are kept.
#include "base/Geometry.h"

namespace cairn {
namespace ui {
namespace capinsets {

inline Rect restrict(const Rect& insets, const Size& textureSize) {
    Rect r = insets;
    if (textureSize.width < insets.size.width) {
        r.origin.x = textureSize.width / 2;
        r.size.width = textureSize.width > 0 ? 1.0f : 0.0f;
    }
    if (textureSize.height < insets.size.height) {
        r.origin.y = textureSize.height / 2;
        r.size.height = textureSize.height > 0 ? 1.0f : 0.0f;
    }
    return r;
}

}  // namespace capinsets
}  // namespace ui
}  // namespace cairn
