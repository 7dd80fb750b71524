/*
 * Allocates a zeroed coverage buffer, shifts the outline so that the box's corner lies at the
 * origin, and has FreeType render straight into that buffer.
 */
#include "platform/OutlineCoverage.h"

#include <cstring>
#include <new>

namespace cairn {
namespace os {

bool rasteriseOutline(FT_Library library, FT_Outline* outline, long x0, long y0, long width, long rows,
                      std::vector<uint8_t>& coverage) {
    coverage.clear();
    if (!library || !outline || width <= 0 || rows <= 0 || width > kMaxOutlineCoverageSide ||
        rows > kMaxOutlineCoverageSide)
        return false;
    try {
        coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        coverage.clear();
        return false;
    }
    // 26.6 units hold 64 to the pixel, so x0 = 3 shifts by -192. The caller's outline itself is
    // changed: a second call with it would shift it again.
    FT_Outline_Translate(outline, -x0 * 64, -y0 * 64);
    FT_Bitmap target;
    std::memset(&target, 0, sizeof target);
    target.buffer = coverage.data();
    target.width = static_cast<unsigned int>(width);
    target.rows = static_cast<unsigned int>(rows);
    // A positive pitch makes FreeType store the top row first.
    target.pitch = static_cast<int>(width);
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    target.num_grays = 256;
    FT_Raster_Params params;
    std::memset(&params, 0, sizeof params);
    params.source = outline;
    params.target = &target;
    params.flags = FT_RASTER_FLAG_AA;
    if (FT_Outline_Render(library, outline, &params) != 0) {
        coverage.clear();
        return false;
    }
    return true;
}

}  // namespace os
}  // namespace cairn
